#include "core/OrphanMonitor.h"
#include "core/ProcessTable.h"

#include "ChildGroup.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

RunningRecord recordOf(const QString& appID, pid_t pid, const QDateTime& startedAt)
{
    return RunningRecord{appID,    pid, pid, QStringLiteral("serve"), QStringLiteral("/srv"),
                         startedAt};
}

RunningRecord recordOf(const QString& appID, const ChildGroup& group)
{
    return recordOf(appID, group.pid(), group.spawnedAt());
}

// A group whose leader and background child both ignore SIGTERM; the child's pid goes to a file.
QString stubbornScript(const QString& pidFile)
{
    return QStringLiteral("trap '' TERM; sleep 60 & echo $! > '%1'; wait").arg(pidFile);
}

TEST(OrphanMonitor, WithoutRegistryFindsNothing)
{
    const TestEnvironment environment;
    const ChildGroup group(QStringLiteral("sleep 60"));
    RunningRegistry().save({recordOf(QStringLiteral("a"), group)});
    OrphanMonitor monitor(std::nullopt);
    monitor.scan();
    EXPECT_TRUE(monitor.orphans().isEmpty());
}

TEST(OrphanMonitor, ScanDropsEndedGroupsAndRewritesTheFile)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    const ChildGroup alive(QStringLiteral("sleep 60"));
    RunningRecord ended;
    {
        const ChildGroup gone(QStringLiteral("exit 0"));
        ASSERT_TRUE(waitUntil([&] { return gone.hasExited(); }, 10000));
        ended = recordOf(QStringLiteral("gone"), gone);
    }
    registry.save({ended, recordOf(QStringLiteral("alive"), alive)});
    OrphanMonitor monitor(registry);
    QSignalSpy changes(&monitor, &OrphanMonitor::orphansChanged);
    monitor.scan();
    EXPECT_EQ(monitor.orphans(), QList<RunningRecord>{recordOf(QStringLiteral("alive"), alive)});
    EXPECT_EQ(registry.load(), monitor.orphans());
    EXPECT_EQ(changes.size(), 1);
}

TEST(OrphanMonitor, StartTimeMustMatchWithinThreeSeconds)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    const ChildGroup group(QStringLiteral("sleep 60"));
    const auto started = ProcessTable::startTime(group.pid());
    ASSERT_TRUE(started.has_value());
    struct Case
    {
        qint64 offsetMs;
        bool kept;
    };
    for (const Case& c :
         {Case{-10'000, false}, Case{-3'100, false}, Case{-2'900, true}, Case{0, true},
          Case{2'900, true}, Case{3'100, false}, Case{10'000, false}}) {
        registry.save({recordOf(QStringLiteral("a"), group.pid(), started->addMSecs(c.offsetMs))});
        OrphanMonitor monitor(registry);
        monitor.scan();
        EXPECT_EQ(monitor.orphans().size(), c.kept ? 1 : 0) << c.offsetMs;
        EXPECT_EQ(registry.load().size(), c.kept ? 1 : 0) << c.offsetMs;
    }
}

TEST(OrphanMonitor, ARecycledPIDIsDroppedAndNeverSignalled)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    // The pid now belongs to a process that started well after the record was written.
    const ChildGroup later(QStringLiteral("sleep 60"));
    registry.save({recordOf(QStringLiteral("a"), later.pid(), later.spawnedAt().addSecs(-10))});
    OrphanMonitor monitor(registry);
    monitor.scan();
    EXPECT_TRUE(monitor.orphans().isEmpty());
    EXPECT_TRUE(registry.load().isEmpty());
    monitor.stopOrphans(10ms);
    // A forced stop would come with the end of the grace, before this timer of the same length.
    bool graceOver = false;
    QTimer::singleShot(10ms, [&graceOver] { graceOver = true; });
    ASSERT_TRUE(waitUntil([&] { return graceOver; }));
    EXPECT_FALSE(monitor.isStopping());
    EXPECT_TRUE(processIsLive(later.pid()));
}

TEST(OrphanMonitor, RecordsNamingNoGroupOfTheirOwnNeverPass)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    const auto ourStart = ProcessTable::startTime(::getpid());
    ASSERT_TRUE(ourStart.has_value());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<RunningRecord> records{
        RunningRecord{QStringLiteral("zero"), 0, 0, {}, {}, now},
        RunningRecord{QStringLiteral("all"), -1, -1, {}, {}, now},
        RunningRecord{QStringLiteral("init"), 1, 1, {}, {}, *ProcessTable::startTime(1)},
        RunningRecord{QStringLiteral("us"), ::getpgrp(), ::getpid(), {}, {}, *ourStart},
        RunningRecord{QStringLiteral("our pid"), ::getpid(), ::getpid(), {}, {}, *ourStart},
    };
    for (const RunningRecord& record : records) {
        EXPECT_FALSE(OrphanMonitor::isSignallable(record)) << record.appID.toStdString();
        EXPECT_FALSE(OrphanMonitor::isStillTheStartedGroup(record)) << record.appID.toStdString();
    }
    registry.save(records);
    OrphanMonitor monitor(registry);
    monitor.scan();
    EXPECT_TRUE(monitor.orphans().isEmpty());
}

TEST(OrphanMonitor, AFileOfLiveMatchingRecordsIsNotRewritten)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    const ChildGroup first(QStringLiteral("sleep 60"));
    const ChildGroup second(QStringLiteral("sleep 60"));
    registry.save({recordOf(QStringLiteral("a"), first), recordOf(QStringLiteral("b"), second)});
    // Unusual but valid layout: a rewrite would show.
    const QByteArray bytes = readFile(registry.filePath()).replace("\n", "\n\n");
    writeFile(registry.filePath(), bytes);
    OrphanMonitor monitor(registry);
    monitor.scan();
    EXPECT_EQ(monitor.orphans().size(), 2);
    EXPECT_EQ(readFile(registry.filePath()), bytes);
}

TEST(OrphanMonitor, ACorruptFileGivesNoOrphans)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    writeFile(registry.filePath(), "[{\"appId\": \"a\", \"pgid\": ");
    OrphanMonitor monitor(registry);
    QSignalSpy changes(&monitor, &OrphanMonitor::orphansChanged);
    monitor.scan();
    EXPECT_TRUE(monitor.orphans().isEmpty());
    EXPECT_EQ(changes.size(), 0);
}

TEST(OrphanMonitor, StoppingGroupsThatHonourSigtermForgetsThem)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    const ChildGroup first(QStringLiteral("trap 'exit 0' TERM; sleep 60 & wait"));
    const ChildGroup second(QStringLiteral("trap 'exit 0' TERM; sleep 60 & wait"));
    const ChildGroup untouched(QStringLiteral("sleep 60"));
    registry.save({recordOf(QStringLiteral("a"), first), recordOf(QStringLiteral("b"), second)});
    ASSERT_TRUE(waitUntil(
        [&] { return liveGroupMembers(first.pid()) == 2 && liveGroupMembers(second.pid()) == 2; },
        10000));
    OrphanMonitor monitor(registry);
    monitor.scan();
    ASSERT_EQ(monitor.orphans().size(), 2);
    registry.add(recordOf(QStringLiteral("later"), untouched)); // written after the scan

    QSignalSpy stopping(&monitor, &OrphanMonitor::isStoppingChanged);
    monitor.stopOrphans(1500ms);
    EXPECT_TRUE(monitor.isStopping());
    ASSERT_TRUE(waitUntil([&] { return first.hasExited() && second.hasExited(); }, 10000));
    // Ended by their own handler on SIGTERM, not by a SIGKILL.
    EXPECT_TRUE(WIFEXITED(first.waitStatus()) && WEXITSTATUS(first.waitStatus()) == 0);
    EXPECT_TRUE(WIFEXITED(second.waitStatus()) && WEXITSTATUS(second.waitStatus()) == 0);
    EXPECT_EQ(monitor.orphans().size(), 2); // forgotten only after the grace
    ASSERT_TRUE(waitUntil([&] { return !monitor.isStopping(); }, 10000));
    EXPECT_EQ(stopping.size(), 2);
    EXPECT_TRUE(monitor.orphans().isEmpty());
    EXPECT_EQ(registry.load(), QList<RunningRecord>{recordOf(QStringLiteral("later"), untouched)});
    EXPECT_TRUE(processIsLive(untouched.pid()));
}

TEST(OrphanMonitor, AGroupIgnoringSigtermIsKilledWholeAfterTheGrace)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    const QString pidFile = environment.root() + QStringLiteral("/child.pid");
    const ChildGroup group(stubbornScript(pidFile));
    const pid_t child = readPID(pidFile);
    registry.save({recordOf(QStringLiteral("a"), group)});
    OrphanMonitor monitor(registry);
    monitor.scan();
    ASSERT_EQ(monitor.orphans().size(), 1);

    monitor.stopOrphans(1000ms);
    QTest::qWait(300);
    EXPECT_EQ(liveGroupMembers(group.pid()), 2); // SIGTERM changed nothing
    ASSERT_TRUE(waitUntil([&] { return liveGroupMembers(group.pid()) == 0; }, 10000));
    EXPECT_TRUE(WIFSIGNALED(group.waitStatus()) && WTERMSIG(group.waitStatus()) == SIGKILL);
    EXPECT_FALSE(processIsLive(child));
    ASSERT_TRUE(waitUntil([&] { return !monitor.isStopping(); }, 10000));
    EXPECT_TRUE(registry.load().isEmpty());
}

TEST(OrphanMonitor, TheForcedStopHappensEvenWhenTheMonitorIsGone)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    const QString pidFile = environment.root() + QStringLiteral("/child.pid");
    const ChildGroup group(stubbornScript(pidFile));
    const pid_t child = readPID(pidFile);
    registry.save({recordOf(QStringLiteral("a"), group)});
    auto monitor = std::make_unique<OrphanMonitor>(registry);
    monitor->scan();
    monitor->stopOrphans(300ms);
    monitor.reset();
    ASSERT_TRUE(waitUntil([&] { return liveGroupMembers(group.pid()) == 0; }, 10000));
    EXPECT_FALSE(processIsLive(child));
    // Nobody was left to forget the record.
    EXPECT_EQ(registry.load().size(), 1);
}

TEST(OrphanMonitor, ForgetLeavesProcessesRunningAndDropsOnlyTheListed)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    const ChildGroup first(QStringLiteral("sleep 60"));
    const ChildGroup second(QStringLiteral("sleep 60"));
    const ChildGroup third(QStringLiteral("sleep 60"));
    const QList<RunningRecord> records{recordOf(QStringLiteral("a"), first),
                                       recordOf(QStringLiteral("b"), second),
                                       recordOf(QStringLiteral("c"), third)};
    registry.save(records);
    OrphanMonitor monitor(registry);
    monitor.scan();
    ASSERT_EQ(monitor.orphans(), records);
    QSignalSpy changes(&monitor, &OrphanMonitor::orphansChanged);
    monitor.forget({records.at(1)});
    EXPECT_EQ(monitor.orphans(), (QList<RunningRecord>{records.at(0), records.at(2)}));
    EXPECT_EQ(registry.load(), monitor.orphans());
    EXPECT_EQ(changes.size(), 1);
    QTest::qWait(200);
    for (const ChildGroup* group : {&first, &second, &third})
        EXPECT_TRUE(processIsLive(group->pid()));
}

} // namespace
