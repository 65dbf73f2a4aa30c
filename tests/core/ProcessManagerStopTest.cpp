#include "ProcessManagerTestSupport.h"

#include "ChildGroup.h"
#include "PostedEvents.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Status = AppProcess::Status;

const QString stopLine = QStringLiteral("■ Arresto in corso…");

TEST(ProcessManagerStop, StopsServersThatHandleSigterm)
{
    const TestEnvironment environment;
    struct Case
    {
        QString command;
        QString endLine;
    };
    // One that exits with 0 from its handler, one that the signal ends, and one whose shell
    // outlives its command and reports the command's end by SIGTERM as exit code 143, as a login
    // shell running `npm run dev` does.
    for (const Case& c :
         {Case{QStringLiteral("trap 'exit 0' TERM; echo ready; while true; do sleep 0.1; done"),
               QStringLiteral("● Processo terminato")},
          Case{QStringLiteral("exec sh -c 'echo ready; exec sleep 60'"),
               QStringLiteral("● Processo arrestato")},
          Case{QStringLiteral("exec sh -c 'trap : TERM; echo ready; sleep 60'"),
               QStringLiteral("● Processo arrestato")}}) {
        ProcessManager manager(std::nullopt);
        QSignalSpy unexpected(&manager, &ProcessManager::unexpectedExit);
        manager.start(appEntry(QStringLiteral("srv"), c.command, environment.root()));
        const AppProcess& process = *manager.process(QStringLiteral("srv"));
        ASSERT_TRUE(
            waitUntil([&] { return texts(process).contains(QStringLiteral("ready")); }, 15000));
        manager.stop(QStringLiteral("srv"));
        EXPECT_EQ(process.status(), Status::stopping());
        EXPECT_TRUE(process.stopRequested());
        EXPECT_EQ(texts(process).constLast(), stopLine);
        ASSERT_TRUE(waitUntilInactive(process));
        EXPECT_EQ(process.status(), Status::stopped());
        EXPECT_EQ(systemTexts(process).mid(1), (QStringList{stopLine, c.endLine}))
            << c.command.toStdString();
        EXPECT_FALSE(process.stopRequested());
        EXPECT_EQ(unexpected.size(), 0);
    }
}

TEST(ProcessManagerStop, StopKillsTheWholeGroupIncludingGrandchildren)
{
    const TestEnvironment environment;
    const QString pidFile = environment.root() + QStringLiteral("/grandchild.pid");
    ProcessManager manager(std::nullopt);
    manager.start(
        appEntry(QStringLiteral("app"),
                 QStringLiteral("sh -c 'sleep 60 & echo $! > %1; wait' & wait").arg(pidFile),
                 environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    const pid_t group = process.runner()->pid();
    const pid_t grandchild = readPID(pidFile);
    ASSERT_TRUE(processIsLive(grandchild));
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    ASSERT_TRUE(waitUntil([&] { return liveGroupMembers(group) == 0; }, 10000));
    EXPECT_FALSE(processIsLive(grandchild));
}

TEST(ProcessManagerStop, AGroupIgnoringSigtermIsKilledWhenTheGraceIsOver)
{
    const TestEnvironment environment;
    // The real five seconds once, and a short grace that must end well before them.
    for (const std::optional<std::chrono::milliseconds> grace :
         {std::optional<std::chrono::milliseconds>(), std::optional(300ms)}) {
        ProcessManager manager(std::nullopt);
        if (grace)
            manager.setStopGrace(*grace);
        const std::chrono::milliseconds expected = grace.value_or(5000ms);
        manager.start(appEntry(QStringLiteral("app"), stubborn, environment.root()));
        const AppProcess& process = *manager.process(QStringLiteral("app"));
        ASSERT_TRUE(waitUntilReady(process));
        QElapsedTimer elapsed;
        elapsed.start();
        manager.stop(QStringLiteral("app"));
        ASSERT_TRUE(waitUntilInactive(process, 20000));
        EXPECT_GE(elapsed.elapsed(), expected.count() * 9 / 10);
        if (grace) {
            EXPECT_LT(elapsed.elapsed(), 4500);
        }
        EXPECT_EQ(process.status(), Status::stopped());
        EXPECT_EQ(systemTexts(process).constLast(), QStringLiteral("● Processo arrestato"));
    }
}

TEST(ProcessManagerStop, StopDoesNothingUnlessRunning)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.stop(QStringLiteral("unknown"));
    EXPECT_EQ(manager.existingProcess(QStringLiteral("unknown")), nullptr);
    manager.start(appEntry(QStringLiteral("app"), QStringLiteral("exit 0"), environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    const qsizetype lines = process.lines().size();
    manager.stop(QStringLiteral("app"));
    EXPECT_EQ(process.lines().size(), lines);
    EXPECT_EQ(process.status(), Status::stopped());
}

TEST(ProcessManagerStop, RestartOfARunningAppStartsTheNewEntry)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    const QString first = sleeper;
    const QString second = QStringLiteral("exec sh -c 'echo second; exec sleep 60'");
    manager.start(appEntry(QStringLiteral("app"), first, environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilReady(process));
    const pid_t oldPID = process.runner()->pid();
    manager.restart(appEntry(QStringLiteral("app"), second, environment.root()));
    EXPECT_EQ(process.status(), Status::stopping());
    ASSERT_TRUE(
        waitUntil([&] { return texts(process).contains(QStringLiteral("second")); }, 15000));
    EXPECT_EQ(systemTexts(process),
              (QStringList{QStringLiteral("▶ Avvio di «") + first + QStringLiteral("» in ")
                               + environment.root(),
                           stopLine, QStringLiteral("● Processo arrestato"),
                           QStringLiteral("▶ Avvio di «") + second + QStringLiteral("» in ")
                               + environment.root()}));
    EXPECT_EQ(process.status(), Status::running());
    EXPECT_NE(process.runner()->pid(), oldPID);
    EXPECT_FALSE(process.restartEntry().has_value());
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

TEST(ProcessManagerStop, RestartWhileStoppingStartsOnce)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(appEntry(QStringLiteral("app"), sleeper, environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilReady(process));
    manager.stop(QStringLiteral("app"));
    manager.restart(appEntry(QStringLiteral("app"),
                             QStringLiteral("exec sh -c 'echo one; exec sleep 60'"),
                             environment.root()));
    manager.restart(appEntry(QStringLiteral("app"),
                             QStringLiteral("exec sh -c 'echo two; exec sleep 60'"),
                             environment.root()));
    EXPECT_EQ(systemTexts(process).count(stopLine), 1);
    ASSERT_TRUE(waitUntil([&] { return texts(process).contains(QStringLiteral("two")); }, 15000));
    deliverPostedEvents(); // the first run's exit, which started "two", was its last message
    const QStringList starts = systemTexts(process).filter(QStringLiteral("▶"));
    EXPECT_EQ(starts.size(), 2);
    EXPECT_FALSE(texts(process).contains(QStringLiteral("one")));
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

TEST(ProcessManagerStop, RestartOfAStoppedAppStartsAtOnce)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.restart(appEntry(QStringLiteral("app"), sleeper, environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    EXPECT_EQ(process.status(), Status::running());
    ASSERT_TRUE(waitUntilReady(process));
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

TEST(ProcessManagerStop, StopAllCancelsAPendingRestartAndKillsAtTheDeadline)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    ProcessManager manager(registry);
    manager.start(appEntry(QStringLiteral("polite"), sleeper, environment.root()));
    manager.start(appEntry(QStringLiteral("stubborn"), stubborn, environment.root()));
    const AppProcess& polite = *manager.process(QStringLiteral("polite"));
    const AppProcess& holdout = *manager.process(QStringLiteral("stubborn"));
    ASSERT_TRUE(waitUntilReady(polite));
    ASSERT_TRUE(waitUntilReady(holdout));
    const pid_t stubbornGroup = holdout.runner()->pid();
    manager.stop(QStringLiteral("polite"));
    manager.restart(
        appEntry(QStringLiteral("polite"), QStringLiteral("echo again"), environment.root()));
    ASSERT_TRUE(polite.restartEntry().has_value());

    QElapsedTimer elapsed;
    elapsed.start();
    const QCoro::Task<> stopping = manager.stopAll(1000ms);
    EXPECT_FALSE(polite.restartEntry().has_value());
    EXPECT_EQ(holdout.status(), Status::stopping());
    ASSERT_TRUE(waitUntil([&] { return stopping.isReady(); }, 15000));
    EXPECT_GE(elapsed.elapsed(), 900); // the stubborn group held on until the deadline
    ASSERT_TRUE(waitUntil([&] { return !manager.hasActive(); }, 15000));
    EXPECT_EQ(liveGroupMembers(stubbornGroup), 0);
    EXPECT_EQ(systemTexts(polite).filter(QStringLiteral("▶")).size(), 1);
    EXPECT_EQ(holdout.status(), Status::stopped());
    EXPECT_TRUE(registry.load().isEmpty());
}

TEST(ProcessManagerStop, StopAllWithoutActiveAppsCompletesAtOnce)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    const QCoro::Task<> stopping = manager.stopAll(6000ms);
    EXPECT_TRUE(stopping.isReady());
}

TEST(ProcessManagerStop, StopAllFinishesAsSoonAsTheGroupsAreGone)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b")}) {
        manager.start(appEntry(id, sleeper, environment.root()));
        ASSERT_TRUE(waitUntilReady(*manager.process(id)));
    }
    ASSERT_EQ(manager.activeCount(), 2);
    QElapsedTimer elapsed;
    elapsed.start();
    const QCoro::Task<> stopping = manager.stopAll(6000ms);
    EXPECT_TRUE(manager.isStoppingAll());
    ASSERT_TRUE(waitUntil([&] { return stopping.isReady(); }, 15000));
    EXPECT_FALSE(manager.isStoppingAll());
    ASSERT_TRUE(waitUntil([&] { return manager.activeCount() == 0; }, 15000));
    EXPECT_LT(elapsed.elapsed(), 5500); // not held until the deadline
}

} // namespace
