#include "core/OrphanMonitor.h"

#include "ChildGroup.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

TEST(OrphanRoundTrip, AppsOfAKilledRunAreFoundAndStoppedWhole)
{
    const TestEnvironment environment;
    QProcess maker;
    maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orphan_maker"),
                {environment.root()});
    ASSERT_TRUE(maker.waitForReadyRead(20000)) << maker.readAllStandardError().toStdString();
    ASSERT_EQ(maker.readAllStandardOutput().trimmed(), QByteArray("ready"));

    QList<pid_t> children;
    for (const char* id : {"one", "two"}) {
        const QString path =
            environment.root() + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".child");
        ASSERT_TRUE(waitUntil([&] { return readFile(path).trimmed().toInt() > 0; }, 15000));
        children.append(readFile(path).trimmed().toInt());
    }
    ::kill(static_cast<pid_t>(maker.processId()), SIGKILL);
    ASSERT_TRUE(maker.waitForFinished(10000));

    const RunningRegistry registry;
    OrphanMonitor monitor(registry);
    monitor.scan();
    ASSERT_EQ(monitor.orphans().size(), 2);
    EXPECT_EQ(monitor.orphans().at(0).appID, QStringLiteral("one"));
    EXPECT_EQ(monitor.orphans().at(1).appID, QStringLiteral("two"));
    QList<pid_t> groups;
    for (const RunningRecord& orphan : monitor.orphans()) {
        EXPECT_EQ(orphan.pid, orphan.pgid);
        EXPECT_EQ(liveGroupMembers(orphan.pgid), 2);
        groups.append(orphan.pgid);
    }

    // "one" ignores SIGTERM, so it needs the SIGKILL after the grace.
    monitor.stopOrphans(1000ms);
    ASSERT_TRUE(waitUntil([&] { return !monitor.isStopping(); }, 15000));
    for (const pid_t group : groups)
        EXPECT_TRUE(waitUntil([&] { return liveGroupMembers(group) == 0; }, 10000)) << group;
    for (const pid_t child : children)
        EXPECT_FALSE(processIsLive(child)) << child;
    EXPECT_TRUE(monitor.orphans().isEmpty());
    EXPECT_TRUE(registry.load().isEmpty());
}

} // namespace
