/*
 * Exercises OrphanBanner against real orphaned process groups. SetUp runs the orphan_maker helper,
 * reads the child pids it writes, and kills the helper with SIGKILL so its children outlive it. It
 * then registers one app in AppStore, lets OrphanMonitor scan the RunningRegistry and expects two
 * orphans before showing the banner. The tests read the banner's parts by object name: the first
 * checks its texts and list, the second that forgetting clears the registry but leaves the
 * processes running, the third that stopping shows progress and ends both groups. TearDown
 * SIGKILLs each recorded group so no process outlives a test.
 */
#include "ui/main/OrphanBanner.h"
#include "core/AppStore.h"
#include "core/OrphanMonitor.h"
#include "ui/components/ProgressSpinner.h"
#include "ui/components/StyledButton.h"
#include "ui/main/OrphanList.h"

#include "ChildGroup.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// Two apps of a run that was killed, "one" ignoring SIGTERM, "two" not, both still alive; the
// store knows only "two", as Web.
class OrphanBannerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QProcess maker;
        maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orphan_maker"),
                    {environment.root()});
        // The helper prints ready on stdout once its apps run. The 20-second limit allows for a
        // slow start, and stderr is shown if the wait fails.
        ASSERT_TRUE(maker.waitForReadyRead(20000)) << maker.readAllStandardError().toStdString();
        ASSERT_EQ(maker.readAllStandardOutput().trimmed(), QByteArray("ready"));
        // Each app writes its child pid to <id>.child under the environment root. The loop polls
        // until the file holds a positive number and collects the pids, which the stop test later
        // checks are dead.
        for (const char* id : {"one", "two"}) {
            const QString path = environment.root() + QLatin1Char('/') + QLatin1String(id)
                                 + QStringLiteral(".child");
            ASSERT_TRUE(waitUntil([&] { return readFile(path).trimmed().toInt() > 0; }, 15000));
            children.append(readFile(path).trimmed().toInt());
        }
        ::kill(static_cast<pid_t>(maker.processId()), SIGKILL);
        ASSERT_TRUE(maker.waitForFinished(10000));

        // "two" is registered with a harmless command and then renamed. The asserted id shows the
        // store derived it from the name "two", and after the update the store maps that id to Web
        // while "one" stays unknown to it.
        AppEntry web;
        web.name = QStringLiteral("two");
        web.folder = environment.root();
        web.command = QStringLiteral("true");
        auto added = store.add(web);
        ASSERT_TRUE(added.has_value());
        ASSERT_EQ(added->id, "two");
        added->name = QStringLiteral("Web");
        ASSERT_TRUE(store.update(*added).has_value());

        // The monitor is built after the helper has died, so its scan finds both runs as orphans.
        // Their pgids go into groups for TearDown and for liveGroupMembers.
        monitor = std::make_unique<OrphanMonitor>(registry);
        monitor->scan();
        ASSERT_EQ(monitor->orphans().size(), 2);
        for (const RunningRecord& orphan : monitor->orphans())
            groups.append(orphan.pgid);

        banner = std::make_unique<OrphanBanner>(monitor.get(), &store);
        banner->resize(700, 200);
        banner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(banner.get()));
    }

    // The banner is destroyed before the groups are killed. kill with a negative pid signals the
    // whole process group, children included.
    void TearDown() override
    {
        banner.reset();
        for (const pid_t group : groups)
            ::kill(-group, SIGKILL);
    }

    // Finds a banner child by object name and dereferences it at once, so callers must pass a name
    // and type that exist.
    template<typename T>
    [[nodiscard]] T& part(const char* name)
    {
        return *banner->findChild<T*>(QString::fromLatin1(name));
    }

    TestEnvironment environment;
    AppStore store{environment.root() + QStringLiteral("/apps.json")};
    RunningRegistry registry;
    std::unique_ptr<OrphanMonitor> monitor;
    std::unique_ptr<OrphanBanner> banner;
    QList<pid_t> children;
    QList<pid_t> groups;
};

TEST_F(OrphanBannerTest, ListsTheOrphansByNameOrID)
{
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(part<QLabel>("orphanBannerTitle").text(),
              "2 app avviate in una sessione precedente sono ancora in esecuzione");
    EXPECT_EQ(part<QLabel>("orphanBannerExplanation").text(),
              "Il loro log non è disponibile: non è possibile riagganciarsi a processi avviati "
              "prima.");
    const OrphanList& list = part<OrphanList>("orphanList");
    ASSERT_EQ(list.records().size(), 2);
    // "one" is no registered app: its id stands for its name.
    EXPECT_EQ(list.name(list.records().at(0)), "one");
    EXPECT_EQ(list.name(list.records().at(1)), "Web");
    // Only the prefix of since() is compared: pid, the number and the marker before the start
    // time, which itself is not checked.
    EXPECT_TRUE(OrphanList::since(list.records().at(0))
                    .startsWith(QStringLiteral("pid ") + QString::number(list.records().at(0).pid)
                                + QStringLiteral(" · dal ")));
    EXPECT_FALSE(part<ProgressSpinner>("orphanBannerProgress").isVisible());
    // title is static; this call checks the singular wording for a count of 1.
    EXPECT_EQ(OrphanBanner::title(1),
              "1 app avviata in una sessione precedente è ancora in esecuzione");
}

// Clicking orphanForgetButton hides the banner and empties both the monitor's list and the
// persisted registry, yet each group still has two live members.
TEST_F(OrphanBannerTest, IgnoraLeavesTheProcessesRunningAndTheBannerGoes)
{
    QTest::mouseClick(&part<StyledButton>("orphanForgetButton"), Qt::LeftButton);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(monitor->orphans().isEmpty());
    EXPECT_TRUE(registry.load().isEmpty());
    for (const pid_t group : groups)
        EXPECT_EQ(liveGroupMembers(group), 2) << group;
}

TEST_F(OrphanBannerTest, ArrestaStopsTheGroupsWithProgressAndDisabledButtons)
{
    StyledButton& stop = part<StyledButton>("orphanStopButton");
    StyledButton& forget = part<StyledButton>("orphanForgetButton");
    QTest::mouseClick(&stop, Qt::LeftButton);
    // Stopping must begin right after the click, and while it runs both buttons are disabled and
    // the spinner turns.
    ASSERT_TRUE(monitor->isStopping());
    EXPECT_TRUE(part<ProgressSpinner>("orphanBannerProgress").isVisible());
    EXPECT_TRUE(part<ProgressSpinner>("orphanBannerProgress").isTurning());
    EXPECT_FALSE(stop.isEnabled());
    EXPECT_FALSE(forget.isEnabled());
    // "two" ends on SIGTERM; "one" ignores it and needs the SIGKILL after the 5 seconds.
    EXPECT_TRUE(waitUntil([&] { return liveGroupMembers(groups.at(1)) == 0; }, 4000));
    EXPECT_GT(liveGroupMembers(groups.at(0)), 0);

    // The wait is long enough to cover the grace period before the SIGKILL. After it, every group
    // and every child must be gone, the banner hidden, the spinner stopped and the registry empty.
    ASSERT_TRUE(waitUntil([&] { return !monitor->isStopping(); }, 15000));
    for (const pid_t group : groups)
        EXPECT_TRUE(waitUntil([&] { return liveGroupMembers(group) == 0; }, 10000)) << group;
    for (const pid_t child : children)
        EXPECT_FALSE(processIsLive(child)) << child;
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(part<ProgressSpinner>("orphanBannerProgress").isTurning());
    EXPECT_TRUE(registry.load().isEmpty());
}

} // namespace
