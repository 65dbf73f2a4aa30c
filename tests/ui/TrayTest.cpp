/*
 * Tests of the tray icon itself. They cover the icon appearing and going away with the show
 * setting, the icon picture and tooltip following the count of active apps, and the panel's rows,
 * labels and buttons. They also cover stop-all through the panel and the menu, each behind a
 * confirmation, and quit requests from both. Most tests start the tray over the fixture's objects.
 * One builds a TrayIcon over a freshly made store, to show that the panel loads it.
 */
#include "core/GeneralSettings.h"
#include "desktop/ApplicationIcon.h"
#include "ui/components/RunToggleButton.h"
#include "ui/components/StatusDot.h"
#include "ui/components/StyledButton.h"
#include "ui/tray/TrayIcon.h"
#include "ui/tray/TrayMenu.h"
#include "ui/tray/TrayPanel.h"
#include "ui/tray/TrayPanelRow.h"

#include "TrayFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

class TrayTest : public TrayFixture
{
protected:
    [[nodiscard]] static QImage picture(const QIcon& icon)
    {
        // Icons are compared as images. Drawing both sides at 22x22 lets pixmaps of the same
        // picture compare equal.
        return icon.pixmap(QSize(22, 22)).toImage();
    }
};

TEST_F(TrayTest, FollowsTheSettingAtOnce)
{
    startTray();
    ASSERT_TRUE(surface());
    EXPECT_TRUE(surface()->isVisible());
    EXPECT_EQ(surface()->contextMenu(), tray->contextMenu());
    // `made` counts surfaces ever created and `alive` those still existing. They show that turning
    // the setting off destroys the surface rather than hiding it, and that turning it on again
    // makes exactly one new surface.
    const int madeBefore = FakeTraySurface::made;

    setShowsTray(false);
    // The tray picks up the change to the preferences file on its own, with no call from the test,
    // within 3000 ms.
    EXPECT_TRUE(waitUntil([&] { return tray->surface() == nullptr; }, 3000));
    EXPECT_EQ(FakeTraySurface::alive, 0);

    setShowsTray(true);
    EXPECT_TRUE(waitUntil([&] { return tray->surface() != nullptr; }, 3000));
    EXPECT_EQ(FakeTraySurface::made, madeBefore + 1);
    EXPECT_TRUE(surface()->isVisible());
}

TEST_F(TrayTest, StartsWithoutAnIconWhenTheSettingIsOff)
{
    // The setting is written before start, so the tray never makes a surface.
    setShowsTray(false);
    startTray();
    EXPECT_EQ(tray->surface(), nullptr);
}

TEST_F(TrayTest, TheIconCarriesTheDotWhileAnAppIsActive)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    startTray();
    EXPECT_EQ(surface()->toolTip(), "Orvane Deploy");
    EXPECT_EQ(picture(surface()->icon()),
              picture(ApplicationIcon::trayIcon(ApplicationIcon::TrayState::idle)));

    manager.start(web);
    ASSERT_TRUE(waitUntilReady(*manager.process(web.id)));
    // While an app runs, the tooltip adds the count of active apps.
    EXPECT_EQ(surface()->toolTip(), "Orvane Deploy, 1 app attive");
    EXPECT_EQ(picture(surface()->icon()),
              picture(ApplicationIcon::trayIcon(ApplicationIcon::TrayState::active)));
    EXPECT_NE(picture(surface()->icon()),
              picture(ApplicationIcon::trayIcon(ApplicationIcon::TrayState::idle)));
}

TEST_F(TrayTest, ThePanelListsTheAppsAndLoadsTheRegistry)
{
    const AppEntry web =
        addApp(QStringLiteral("Web"), sleeper, QStringLiteral("http://localhost:3999"));
    const AppEntry api = addApp(QStringLiteral("Api"));
    // A fresh store, as at launch in the background: the panel loads it.
    AppStore fresh(environment.root() + QStringLiteral("/apps.json"));
    const UIContext base = context();
    // Every reference comes from the fixture's context except the store.
    const UIContext freshContext{.store = fresh,
                                 .processManager = base.processManager,
                                 .browsers = base.browsers,
                                 .envEditors = base.envEditors,
                                 .addresses = base.addresses,
                                 .readiness = base.readiness,
                                 .router = base.router,
                                 .portGuard = base.portGuard,
                                 .orphanMonitor = base.orphanMonitor};
    tray = std::make_unique<TrayIcon>(
        freshContext, prompter, [] { return std::make_unique<FakeTraySurface>(); },
        preferencesFile);
    ASSERT_TRUE(tray->start().has_value());
    manager.start(api);
    ASSERT_TRUE(waitUntilReady(*manager.process(api.id)));

    TrayPanel& panel = openPanel();
    // The panel's width is the fixed panelWidth, whatever the rows hold.
    EXPECT_EQ(panel.width(), TrayPanel::panelWidth);
    EXPECT_TRUE(fresh.hasLoaded());
    const QList<TrayPanelRow*> rows = panelRows();
    ASSERT_EQ(rows.size(), 2);
    // Rows follow the store's order, Web before Api, whichever app is running.
    EXPECT_EQ(rows.at(0)->entry().id, web.id);
    EXPECT_EQ(rows.at(1)->entry().id, api.id);
    EXPECT_EQ(rows.at(1)->findChild<StatusDot*>()->status(), AppProcess::Status::running());
    EXPECT_EQ(rows.at(0)->findChild<StatusDot*>()->status(), AppProcess::Status::stopped());
    QAbstractButton* name = rows.at(0)->findChild<QAbstractButton*>(QStringLiteral("trayRowName"));
    EXPECT_EQ(name->text(), "Web");
    EXPECT_EQ(name->toolTip(), "Mostra nella finestra principale");
    // The open button only where there is an address, once it is resolved.
    EXPECT_TRUE(waitUntil([&] { return rows.at(0)->resolution().has_value(); }));
    EXPECT_TRUE(rows.at(0)->findChild<QWidget*>(QStringLiteral("trayRowOpen"))->isVisible());
    EXPECT_FALSE(rows.at(1)->findChild<QWidget*>(QStringLiteral("trayRowOpen"))->isVisible());
    // Only Api runs, so the count reads 1.
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("trayPanelCount"))->text(), "1 attive");
    EXPECT_TRUE(panel.findChild<StyledButton*>(QStringLiteral("trayStopAllButton"))->isEnabled());

    // A second click closes it, and it is gone.
    surface()->click();
    // The second click destroys the panel rather than hiding it, so panel() becomes null.
    EXPECT_TRUE(waitUntil([&] { return tray->panel() == nullptr; }));
    // Gone before the store it was given.
    tray.reset();
}

TEST_F(TrayTest, WithoutAppsThePanelSaysWhereToAddThem)
{
    startTray();
    TrayPanel& panel = openPanel();
    EXPECT_TRUE(panelRows().isEmpty());
    QLabel* empty = panel.findChild<QLabel*>(QStringLiteral("trayPanelEmpty"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "Nessun applicativo. Aggiungine uno dalla finestra principale.");
    // With no apps, stop-all is disabled and the count label is hidden.
    EXPECT_FALSE(panel.findChild<StyledButton*>(QStringLiteral("trayStopAllButton"))->isEnabled());
    EXPECT_FALSE(panel.findChild<QLabel*>(QStringLiteral("trayPanelCount"))->isVisible());
}

TEST_F(TrayTest, PanelStopAllAsksForTwoAppsAndCancelKeepsThem)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    const AppEntry api = addApp(QStringLiteral("Api"));
    startTray();
    for (const AppEntry& app : {web, api}) {
        manager.start(app);
        ASSERT_TRUE(waitUntilReady(*manager.process(app.id)));
    }
    TrayPanel& panel = openPanel();
    QTest::mouseClick(panel.findChild<StyledButton*>(QStringLiteral("trayStopAllButton")),
                      Qt::LeftButton);
    // The prompter holds the question, so exactly one is pending right after the click.
    ASSERT_EQ(prompter->pendingCount(), 1);
    EXPECT_EQ(prompter->pending(0).message, "Arrestare 2 app?");
    // Asked about no window in particular.
    EXPECT_EQ(prompter->pending(0).window, nullptr);
    prompter->answer(0, QStringLiteral("Annulla"));
    // A short wait gives a wrongly started stop time to show, before checking that both apps still
    // run.
    QTest::qWait(300);
    EXPECT_EQ(manager.activeCount(), 2);

    // The context menu offers the same for trays that report no clicks.
    QAction* stopAll =
        tray->contextMenu()->findChild<QAction*>(QStringLiteral("trayStopAllAction"));
    ASSERT_TRUE(stopAll);
    // The menu action carries the same count as the panel, here 2 active apps.
    EXPECT_EQ(stopAll->text(), "Ferma tutto (2)");
    stopAll->trigger();
    ASSERT_EQ(prompter->pendingCount(), 1);
    prompter->answer(0, QStringLiteral("Arresta tutte"));
    // Stopping two apps can take a while, so the wait allows up to 15000 ms.
    EXPECT_TRUE(waitUntil([&] { return manager.activeCount() == 0; }, 15000));
    // Once nothing is active, the menu's stop-all is disabled.
    EXPECT_FALSE(stopAll->isEnabled());
}

TEST_F(TrayTest, QuitFromThePanelAndTheMenu)
{
    startTray();
    QSignalSpy quits(tray.get(), &TrayIcon::quitRequested);
    TrayPanel& panel = openPanel();
    QTest::mouseClick(panel.findChild<QToolButton*>(QStringLiteral("trayQuitButton")),
                      Qt::LeftButton);
    // Counted without any wait, so each emission happens within the click or the trigger itself.
    // Both paths emit the same signal, giving 1 and then 2.
    EXPECT_EQ(quits.size(), 1);
    tray->contextMenu()->findChild<QAction*>(QStringLiteral("trayQuitAction"))->trigger();
    EXPECT_EQ(quits.size(), 2);
}

} // namespace
