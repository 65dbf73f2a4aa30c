#include "core/PortWatch.h"
#include "PortGuardTestSupport.h"
#include "TestEnvironment.h"
#include "core/PortGuard.h"
#include "core/ProcessTable.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(PortWatchSearch, OneWalkAnswersEveryPort)
{
    const TestEnvironment environment;
    const PortHolder first(environment.root(), QStringLiteral("first"));
    const PortHolder second(environment.root(), QStringLiteral("second"),
                            HolderOptions{.ipv6 = true});
    QTcpServer free;
    ASSERT_TRUE(free.listen(QHostAddress::LocalHost));
    const quint16 freePort = free.serverPort();
    free.close();

    const QHash<quint16, QList<PortOwner>> found =
        ProcessTable::listeners(QList<quint16>{first.port(), second.port(), freePort});
    EXPECT_EQ(found.size(), 2);
    EXPECT_EQ(found.value(first.port()),
              QList<PortOwner>{(PortOwner{first.pid(), first.pid(), QStringLiteral("first")})});
    EXPECT_EQ(found.value(second.port()),
              QList<PortOwner>{(PortOwner{second.pid(), second.pid(), QStringLiteral("second")})});
    EXPECT_FALSE(found.contains(freePort));
    // The single-port search agrees.
    EXPECT_EQ(PortGuard::listeners(first.port()), found.value(first.port()));
    EXPECT_TRUE(ProcessTable::listeners(QList<quint16>{}).isEmpty());
}

// A watch over the real search that counts the searches and the ports each was given.
class CountingWatch
{
public:
    explicit CountingWatch(std::chrono::milliseconds interval)
        : watch(
            [this](QList<quint16> ports) -> QCoro::Task<QHash<quint16, QList<PortOwner>>> {
                ++searches;
                asked.append(ports);
                QCoro::Task<QHash<quint16, QList<PortOwner>>> search =
                    PortGuard::findListenersOfPorts(std::move(ports));
                QHash<quint16, QList<PortOwner>> found = co_await std::move(search);
                ++finished;
                co_return found;
            },
            interval)
    {}

    int searches = 0;
    int finished = 0;
    QList<QList<quint16>> asked;
    PortWatch watch;
};

TEST(PortWatch, ManyWatchesShareOneSearchPerTick)
{
    CountingWatch counting(300ms);
    std::vector<PortWatch::Handle> handles;
    QHash<quint16, int> answers;
    for (quint16 port = 41000; port < 41040; ++port) {
        // Two watches on each port, as a list row and a detail header would.
        for (int twice = 0; twice < 2; ++twice)
            handles.push_back(counting.watch.watch(
                port, [&answers, port](const QList<PortOwner>&) { ++answers[port]; }));
    }
    QElapsedTimer elapsed;
    elapsed.start();
    // The first search at once, then one per tick, whatever the number of watches: a search per
    // watch would make 80 at the first tick. Slowness only lowers the count, so the bound holds
    // on any machine. The wait ends at a moment with no search under way, so that every answer
    // has arrived.
    ASSERT_TRUE(waitUntil(
        [&] { return counting.finished >= 3 && counting.finished == counting.searches; }, 10000));
    EXPECT_LE(counting.searches, elapsed.elapsed() / 300 + 2);
    for (const QList<quint16>& ports : std::as_const(counting.asked))
        EXPECT_EQ(ports.size(), 40);
    EXPECT_EQ(answers.size(), 40);
    for (const int count : std::as_const(answers))
        EXPECT_EQ(count, 2 * counting.searches);

    // Nothing watched, nothing ticks.
    handles.clear();
    EXPECT_TRUE(waitUntil([&] { return !counting.watch.isActive(); }, 2000));
    const int settled = counting.searches;
    QTest::qWait(800);
    EXPECT_EQ(counting.searches, settled);
    EXPECT_EQ(counting.watch.watchCount(), 0);
}

TEST(PortWatch, SeesAListenerComeAndGo)
{
    CountingWatch counting(200ms);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    QList<PortOwner> last;
    bool heard = false;
    const PortWatch::Handle handle =
        counting.watch.watch(port, [&](const QList<PortOwner>& owners) {
            last = owners;
            heard = true;
        });
    ASSERT_TRUE(waitUntil([&] { return heard; }, 5000));
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last.first().pid, ::getpid());

    server.close();
    EXPECT_TRUE(waitUntil([&] { return last.isEmpty(); }, 5000));
}

TEST(PortWatch, AHandleThatGoesHearsNoMore)
{
    CountingWatch counting(100ms);
    int heard = 0;
    PortWatch::Handle handle =
        counting.watch.watch(41999, [&](const QList<PortOwner>&) { ++heard; });
    ASSERT_TRUE(waitUntil([&] { return heard > 0; }, 5000));
    handle.reset();
    const int before = heard;
    QTest::qWait(400);
    EXPECT_EQ(heard, before);
    EXPECT_FALSE(handle.isActive());
}

} // namespace
