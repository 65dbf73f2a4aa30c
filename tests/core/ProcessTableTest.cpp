#include "core/ProcessTable.h"
#include "core/ListeningSockets.h"

#include "ChildGroup.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// A child process, in a group of its own and with a chosen short name, that listens on a
// loopback port chosen by the kernel (IPv4 or IPv6) until it is killed. With a sharer, a second
// process of the group inherits the same listening socket.
class Listener
{
public:
    Listener(int family, const char* name, bool withSharer = false)
    {
        int channel[2];
        EXPECT_EQ(::pipe2(channel, O_CLOEXEC), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls from here on: the parent has threads.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::prctl(PR_SET_NAME, name);
            ::setpgid(0, 0);
            const int fd = ::socket(family, SOCK_STREAM, 0);
            sockaddr_storage address{};
            socklen_t length = 0;
            if (family == AF_INET) {
                auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
                v4->sin_family = AF_INET;
                v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                length = sizeof *v4;
            } else {
                auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
                v6->sin6_family = AF_INET6;
                v6->sin6_addr = in6addr_loopback;
                length = sizeof *v6;
            }
            quint16 port = 0;
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
                && ::listen(fd, 4) == 0
                && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
                port =
                    ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                            : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
            pid_t sharer = 0;
            if (withSharer && (sharer = ::fork()) == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (;;)
                    ::pause();
            }
            (void)!::write(channel[1], &port, sizeof port);
            (void)!::write(channel[1], &sharer, sizeof sharer);
            for (;;)
                ::pause();
        }
        ::close(channel[1]);
        EXPECT_EQ(::read(channel[0], &m_port, sizeof m_port), static_cast<ssize_t>(sizeof m_port));
        EXPECT_EQ(::read(channel[0], &m_sharer, sizeof m_sharer),
                  static_cast<ssize_t>(sizeof m_sharer));
        ::close(channel[0]);
    }
    ~Listener()
    {
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] pid_t sharer() const { return m_sharer; }

private:
    pid_t m_pid = -1;
    pid_t m_sharer = 0;
    quint16 m_port = 0;
};

TEST(ProcessTable, FindsAnIPv4Listener)
{
    const Listener listener(AF_INET, "holder v4");
    ASSERT_NE(listener.port(), 0);
    const QList<PortOwner> owners = ProcessTable::listeners(listener.port());
    EXPECT_EQ(owners, QList<PortOwner>{(
                          PortOwner{listener.pid(), listener.pid(), QStringLiteral("holder v4")})});
}

TEST(ProcessTable, FindsAnIPv6Listener)
{
    const Listener listener(AF_INET6, "holder v6");
    ASSERT_NE(listener.port(), 0);
    const QList<PortOwner> owners = ProcessTable::listeners(listener.port());
    EXPECT_EQ(owners, QList<PortOwner>{(
                          PortOwner{listener.pid(), listener.pid(), QStringLiteral("holder v6")})});
}

TEST(ProcessTable, ListsEveryProcessHoldingTheSocketOnce)
{
    // The forked sharer holds the same socket: two processes, each listed once, same group.
    const Listener listener(AF_INET6, "holder parent", true);
    ASSERT_GT(listener.sharer(), 0);
    const QList<PortOwner> owners = ProcessTable::listeners(listener.port());
    ASSERT_EQ(owners.size(), 2);
    QList<qint32> pids{owners.at(0).pid, owners.at(1).pid};
    std::sort(pids.begin(), pids.end());
    QList<qint32> expected{listener.pid(), listener.sharer()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pids, expected);
    EXPECT_EQ(owners.at(0).pgid, listener.pid());
    EXPECT_EQ(owners.at(1).pgid, listener.pid());
}

TEST(ProcessTable, NetlinkAndProcTablesAgree)
{
    const Listener v4(AF_INET, "holder a");
    const Listener v6(AF_INET6, "holder b");
    for (const quint16 port : {v4.port(), v6.port()}) {
        const auto fromNetlink = ListeningSockets::inodesFromNetlink(port);
        ASSERT_TRUE(fromNetlink.has_value());
        EXPECT_EQ(fromNetlink->size(), 1U);
        EXPECT_EQ(*fromNetlink, ListeningSockets::inodesFromProcNet(port));
    }
}

TEST(ProcessTable, NoListenerAfterTheHolderEnds)
{
    quint16 port = 0;
    {
        const Listener listener(AF_INET, "short lived");
        port = listener.port();
        ASSERT_EQ(ProcessTable::listeners(port).size(), 1);
    }
    EXPECT_TRUE(ProcessTable::listeners(port).isEmpty());
}

TEST(ProcessTable, AConnectedSocketIsNotAListener)
{
    const Listener listener(AF_INET, "server");
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listener.port());
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QList<PortOwner> owners = ProcessTable::listeners(listener.port());
    ::close(client);
    ASSERT_EQ(owners.size(), 1);
    EXPECT_EQ(owners.at(0).pid, listener.pid());
}

TEST(ProcessTable, StartTimeMatchesTheSpawn)
{
    ChildGroup child(QStringLiteral("sleep 30"));
    const auto started = ProcessTable::startTime(child.pid());
    ASSERT_TRUE(started.has_value());
    EXPECT_LE(std::abs(started->msecsTo(child.spawnedAt())), 1000);
}

TEST(ProcessTable, StartTimeReadsANameWithParentheses)
{
    const Listener odd(AF_INET, ") x (y) z");
    const auto started = ProcessTable::startTime(odd.pid());
    ASSERT_TRUE(started.has_value());
    EXPECT_LE(std::abs(started->msecsTo(QDateTime::currentDateTimeUtc())), 5000);
}

TEST(ProcessTable, OurOwnStartTimeIsInThePast)
{
    const auto started = ProcessTable::startTime(::getpid());
    ASSERT_TRUE(started.has_value());
    EXPECT_LE(*started, QDateTime::currentDateTimeUtc());
}

TEST(ProcessTable, NoStartTimeForAMissingProcess)
{
    pid_t gone = 0;
    {
        ChildGroup child(QStringLiteral("exit 0"));
        ASSERT_TRUE(waitUntil([&] { return child.hasExited(); }, 10000));
        gone = child.pid();
    }
    EXPECT_FALSE(ProcessTable::startTime(gone).has_value());
    EXPECT_FALSE(ProcessTable::startTime(0).has_value());
    EXPECT_FALSE(ProcessTable::startTime(-5).has_value());
}

} // namespace
