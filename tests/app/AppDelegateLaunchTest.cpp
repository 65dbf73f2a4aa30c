#include "app/AppDelegate.h"
#include "app/LauncherBadge.h"
#include "core/AppStore.h"
#include "core/CrashNotifier.h"
#include "core/OrphanMonitor.h"
#include "core/Paths.h"
#include "core/ProcessManager.h"
#include "core/RunningRecord.h"
#include "core/WindowRouter.h"

#include "../core/ProcessManagerTestSupport.h"
#include "BadgeObserver.h"
#include "ChildGroup.h"
#include "FakeNotificationService.h"
#include "TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

constexpr int deadlineMs = 15000;

class AppDelegateLaunch : public testing::Test
{
protected:
    TestEnvironment environment;
    QString folder = environment.root() + QStringLiteral("/project");

    void SetUp() override { QDir().mkpath(folder); }
};

TEST_F(AppDelegateLaunch, TheLauncherBadgeFollowsTheActiveApps)
{
    BadgeObserver dock;
    ASSERT_TRUE(dock.isListening());
    AppDelegate delegate({});
    delegate.finishLaunching();
    ProcessManager& manager = delegate.processManager();

    manager.start(appEntry(QStringLiteral("web"), sleeper, folder));
    ASSERT_TRUE(waitUntil([&] { return !dock.updates().isEmpty(); }, deadlineMs));
    ASSERT_TRUE(waitUntilReady(*manager.process(QStringLiteral("web"))));
    manager.stop(QStringLiteral("web"));
    ASSERT_TRUE(waitUntil([&] { return dock.updates().size() >= 2; }, deadlineMs));

    const BadgeObserver::Update first = dock.updates().at(0);
    EXPECT_EQ(first.appURI, QStringLiteral("application://dev.orvane.Deploy.desktop"));
    EXPECT_EQ(first.count, 1);
    EXPECT_TRUE(first.countVisible);
    EXPECT_TRUE(first.countIsInt64);
    const BadgeObserver::Update last = dock.updates().at(1);
    EXPECT_EQ(last.count, 0);
    EXPECT_FALSE(last.countVisible);
}

TEST_F(AppDelegateLaunch, AnUnexpectedExitIsNotifiedAndItsClickSelectsTheApp)
{
    FakeNotificationService service;
    ASSERT_TRUE(service.registered());
    AppDelegate delegate({});
    delegate.finishLaunching();

    delegate.processManager().start(
        appEntry(QStringLiteral("api"), QStringLiteral("exit 3"), folder));
    ASSERT_TRUE(waitUntil([&] { return !service.notifications().isEmpty(); }, deadlineMs));
    const FakeNotificationService::Notification posted = service.notifications().first();
    EXPECT_EQ(posted.summary, QStringLiteral("App api si è interrotta"));
    EXPECT_EQ(posted.body, QStringLiteral("Codice di uscita 3"));

    ASSERT_TRUE(
        waitUntil([&] { return !delegate.crashNotifier().posted().isEmpty(); }, deadlineMs));
    service.click(posted.id);
    ASSERT_TRUE(
        waitUntil([&] { return delegate.router().pendingSelection().has_value(); }, deadlineMs));
    EXPECT_EQ(delegate.router().pendingSelection(), QStringLiteral("api"));
}

TEST_F(AppDelegateLaunch, TheLaunchFindsTheOrphansOfAnEarlierRun)
{
    ChildGroup survivor(QStringLiteral("exec sleep 60"));
    const RunningRecord live{QStringLiteral("web"),      survivor.pid(), survivor.pid(),
                             QStringLiteral("sleep 60"), folder,         survivor.spawnedAt()};
    // A group whose leader started long after the record was written is someone else's.
    const RunningRecord reused{
        QStringLiteral("api"),       survivor.pid(), survivor.pid(),
        QStringLiteral("npm start"), folder,         survivor.spawnedAt().addSecs(-3600)};
    RunningRegistry(Paths::runningFile()).save({live, reused});

    AppDelegate delegate({});
    delegate.finishLaunching();

    EXPECT_EQ(delegate.orphanMonitor().orphans(), QList<RunningRecord>{live});
    EXPECT_EQ(RunningRegistry(Paths::runningFile()).load(), QList<RunningRecord>{live});
}

TEST_F(AppDelegateLaunch, AnAppRemovedFromTheStoreTakesItsLogAlong)
{
    AppDelegate delegate({});
    delegate.finishLaunching();
    AppStore& store = delegate.store();
    const auto kept =
        store.add(appEntry(QStringLiteral("kept"), QStringLiteral("echo kept"), folder));
    const auto removed =
        store.add(appEntry(QStringLiteral("removed"), QStringLiteral("echo removed"), folder));
    ASSERT_TRUE(kept && removed);
    ProcessManager& manager = delegate.processManager();
    manager.start(*kept);
    manager.start(*removed);
    ASSERT_TRUE(waitUntilInactive(*manager.process(kept->id)));
    ASSERT_TRUE(waitUntilInactive(*manager.process(removed->id)));
    const QStringList keptLines = texts(*manager.process(kept->id));

    ASSERT_TRUE(store.remove(removed->id));
    EXPECT_TRUE(manager.process(removed->id)->lines().isEmpty());
    EXPECT_EQ(texts(*manager.process(kept->id)), keptLines);
}

} // namespace
