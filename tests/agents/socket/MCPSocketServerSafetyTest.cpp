#include "SocketTestClient.h"
#include "TestEnvironment.h"
#include "agents/socket/MCPSocketServer.h"
#include "agents/socket/UnixSocket.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

TEST(MCPSocketServerSafety, OwnFolderOpenToOthersIsClosedUp)
{
    TestEnvironment env;
    const QString folder = Paths::runtimeFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(encoded(folder).constData(), 0777), 0);
    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(Paths::socketPath()), 0600);
}

TEST(MCPSocketServerSafety, FolderThatIsALinkIsRefused)
{
    TestEnvironment env;
    const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(encoded(elsewhere).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(elsewhere, Paths::runtimeFolder()));
    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    const auto started = server.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind(), SocketServerError::Kind::unsafeFolder);
    EXPECT_EQ(started.error().description(),
              QStringLiteral("The socket folder is not a private folder of this user: %1.")
                  .arg(Paths::runtimeFolder()));
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/mcp.sock")));
}

TEST(MCPSocketServerSafety, FolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    TestEnvironment env;
    const QString folder = Paths::runtimeFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(encoded(folder).constData(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(encoded(folder).constData(), 0700), 0);
    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    const auto started = server.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind(), SocketServerError::Kind::unsafeFolder);
    EXPECT_FALSE(QFileInfo::exists(Paths::socketPath()));
}

TEST(MCPSocketServerSafety, PathTooLongIsNotShortened)
{
    TestEnvironment env;
    // The runtime folder itself need not exist: nothing may be created for a path that cannot work.
    const QByteArray runtime = env.root().toLocal8Bit() + '/' + QByteArray(120, 'r');
    env.set("XDG_RUNTIME_DIR", runtime);
    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    const auto started = server.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind(), SocketServerError::Kind::pathTooLong);
    EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(runtime)));
    EXPECT_FALSE(server.isListening());
}

TEST(MCPSocketServerSafety, LongestPathThatFitsIsUsed)
{
    TestEnvironment env;
    const QByteArray tail = "/Brevant/mcp.sock";
    const QByteArray base = env.root().toLocal8Bit() + '/';
    const QByteArray runtime =
        base + QByteArray(UnixSocket::maxPathBytes - base.size() - tail.size(), 'r');
    ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(runtime)));
    env.set("XDG_RUNTIME_DIR", runtime);
    ASSERT_EQ(QFile::encodeName(Paths::socketPath()).size(), UnixSocket::maxPathBytes);
    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    EXPECT_EQ(echoThrough(Paths::socketPath(), "{}"), QByteArray("{}"));
}

TEST(MCPSocketServerSafety, PeerOfAnotherUserIsClosedAtOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root";
    TestEnvironment env;
    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    const QString path = Paths::socketPath();
    // Open the way for everyone, so that only the check of the peer stands in between.
    for (const QString& folder :
         {env.root(), env.root() + QStringLiteral("/runtime"), Paths::runtimeFolder()})
        ASSERT_EQ(::chmod(encoded(folder).constData(), 0711), 0);
    ASSERT_EQ(::chmod(encoded(path).constData(), 0666), 0);

    const QByteArray name = encoded(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(5);
        auto socket = UnixSocket::connectTo(name, UnixSocket::Blocking::yes);
        if (!socket)
            ::_exit(4);
        ::send(socket->get(), "{\"id\":1}\n", 9, MSG_NOSIGNAL);
        pollfd ready{socket->get(), POLLIN, 0};
        if (::poll(&ready, 1, 10000) != 1)
            ::_exit(3);
        char byte = 0;
        ::_exit(::recv(socket->get(), &byte, 1, 0) > 0 ? 2 : 0);
    }
    int status = -1;
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "4: could not connect, 3: left open, 2: answered";

    // The same user is still served, and the refused peer never became a session.
    EXPECT_EQ(echoThrough(path, "{}"), QByteArray("{}"));
    EXPECT_EQ(sessions.count(), 1U);
}
