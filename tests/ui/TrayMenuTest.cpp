/*
 * Tests of the tray's context menu. It holds one submenu per app in store order, then a separator
 * and the general actions. The helpers find an app's submenu by its "appID" property and its
 * actions by object name. The tests trigger those actions as the desktop would, then wait on the
 * process manager or the prompter for the result.
 */
#include "ui/tray/TrayMenu.h"
#include "agents/MCPSettings.h"
#include "core/GeneralSettings.h"
#include "ui/tray/TrayAppMenu.h"

#include "../core/DesktopEntries.h"
#include "TrayFixture.h"

#include <QAction>
#include <QFile>

namespace {

// The tray icon's context menu, all that a tray reporting no clicks offers: driven through its
// real actions, as the desktop's menu triggers them.
class TrayMenuTest : public TrayFixture
{
protected:
    // The titles of the menu's items, separators as "-", hidden items left out.
    [[nodiscard]] static QStringList titles(const QMenu* menu)
    {
        QStringList result;
        for (const QAction* action : menu->actions()) {
            // Hidden items are dropped, so an app's open item counts only once it is shown.
            if (action->isVisible())
                result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return result;
    }

    [[nodiscard]] TrayAppMenu* appMenu(const QString& appID) const
    {
        // Only the menu's top-level actions are searched; each app's submenu hangs from one of
        // them.
        for (const QAction* action : tray->contextMenu()->actions()) {
            auto* menu = qobject_cast<TrayAppMenu*>(action->menu());
            if (menu && menu->property("appID").toString() == appID)
                return menu;
        }
        return nullptr;
    }

    [[nodiscard]] QAction* action(const QString& appID, const char* name) const
    {
        TrayAppMenu* menu = appMenu(appID);
        // Null when the app has no submenu or no action of that name.
        return menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    }

    [[nodiscard]] bool opensAnAddress(const QString& appID) const
    {
        QAction* open = action(appID, "trayAppOpenAction");
        // True only when the open action exists and is visible. Tests poll this before they expect
        // the browser item in the titles.
        return open && open->isVisible();
    }
};

TEST_F(TrayMenuTest, EveryAppHasASubmenuThatFollowsItsStatus)
{
    const AppEntry web =
        addApp(QStringLiteral("Web"), sleeper, QStringLiteral("http://localhost:3999"));
    const AppEntry api = addApp(QStringLiteral("Api"));
    startTray();
    // Apps come first in the order they were added, then a separator, the general actions, another
    // separator and quit.
    EXPECT_EQ(titles(tray->contextMenu()),
              (QStringList{"Web", "Api", "-", "Apri Orvane Deploy", "Ferma tutto", "-",
                           "Esci da Orvane Deploy"}));
    // The web app's address is known only some time after start, so wait for its open item before
    // comparing titles.
    ASSERT_TRUE(waitUntil([&] { return opensAnAddress(web.id); }));
    EXPECT_EQ(titles(appMenu(web.id)),
              (QStringList{"Avvia", "Apri nel browser", "Mostra nella finestra principale"}));
    // An app added without a URL never gets the open item.
    EXPECT_EQ(titles(appMenu(api.id)), (QStringList{"Avvia", "Mostra nella finestra principale"}));
    // The icon while stopped, kept to show that the icon changes once the app runs.
    const QImage stopped = appMenu(api.id)->menuAction()->icon().pixmap(16).toImage();

    action(api.id, "trayAppToggleAction")->trigger();
    // The toggle's start is asynchronous, so wait for the process to report ready.
    ASSERT_TRUE(waitUntilReady(*manager.process(api.id)));
    // The user's start: agents may start this command without asking from now on.
    EXPECT_TRUE(MCPSettings().isTrusted(api));
    EXPECT_EQ(action(api.id, "trayAppToggleAction")->text(), "Arresta");
    EXPECT_NE(appMenu(api.id)->menuAction()->icon().pixmap(16).toImage(), stopped);
    // The stop-all label carries the count of active apps, here 1.
    EXPECT_EQ(tray->contextMenu()->findChild<QAction*>(QStringLiteral("trayStopAllAction"))->text(),
              "Ferma tutto (1)");

    action(api.id, "trayAppToggleAction")->trigger();
    // The stop takes time. Meanwhile the toggle shows the stopping label and is disabled, and it
    // returns to the start label once the process is inactive.
    ASSERT_TRUE(waitUntil([&] {
        return action(api.id, "trayAppToggleAction")->text() == QStringLiteral("In arresto");
    }));
    EXPECT_FALSE(action(api.id, "trayAppToggleAction")->isEnabled());
    ASSERT_TRUE(waitUntilInactive(*manager.process(api.id)));
    EXPECT_EQ(action(api.id, "trayAppToggleAction")->text(), "Avvia");
    EXPECT_TRUE(action(api.id, "trayAppToggleAction")->isEnabled());

    action(web.id, "trayAppShowAction")->trigger();
    // Showing opens no window here; it leaves the app as the router's pending selection.
    EXPECT_EQ(router.pendingSelection(), web.id);
}

TEST_F(TrayMenuTest, SubmenusComeAndGoWithTheApps)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    startTray();
    const AppEntry docs =
        addApp(QStringLiteral("Docs"), sleeper, QStringLiteral("http://localhost:3999"));
    // An app added after the tray started still gets a submenu, placed after the existing one.
    EXPECT_EQ(titles(tray->contextMenu()).mid(0, 3), (QStringList{"Web", "Docs", "-"}));
    EXPECT_TRUE(waitUntil([&] { return opensAnAddress(docs.id); }));

    ASSERT_TRUE(store.remove(web.id).has_value());
    // Removing an app from the store takes its submenu away without restarting the tray.
    EXPECT_EQ(titles(tray->contextMenu()).mid(0, 2), (QStringList{"Docs", "-"}));
    EXPECT_EQ(appMenu(web.id), nullptr);

    // Without apps, no empty section either.
    ASSERT_TRUE(store.remove(docs.id).has_value());
    EXPECT_EQ(titles(tray->contextMenu()),
              (QStringList{"Apri Orvane Deploy", "Ferma tutto", "-", "Esci da Orvane Deploy"}));
}

TEST_F(TrayMenuTest, TheStartAsksAboutATakenPortAsThePanelDoes)
{
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper, localURL(holder.port()));
    startTray();

    action(web.id, "trayAppToggleAction")->trigger();
    // Starting from the menu goes through the port guard, which asks the held prompter. The wait
    // is up to 10000 ms.
    ASSERT_TRUE(waitUntil([&] { return prompter->pendingCount() == 1; }, 10000));
    EXPECT_EQ(
        prompter->pending(0).message,
        foreignAlert(holder.port(), ownerText(QStringLiteral("holder"), holder.pid())).message);
    // Asked about no window in particular: the main window when one is shown, else on its own.
    EXPECT_EQ(prompter->pending(0).window, nullptr);
    // The app stays stopped until the question is answered.
    EXPECT_FALSE(manager.process(web.id)->isActive());
    // Answering with the start-anyway button lets the start go on despite the taken port.
    prompter->answer(0, QStringLiteral("Avvia comunque"));
    EXPECT_TRUE(waitUntilReady(*manager.process(web.id)));
}

TEST_F(TrayMenuTest, OpenGoesToTheAppsBrowser)
{
    const QString output = DesktopEntries::workFolder() + QStringLiteral("/opened.out");
    // Any output left by an earlier run is removed, so the recorded arguments come only from this
    // trigger.
    QFile::remove(output);
    DesktopEntries::clear();
    // A desktop entry whose command runs the recorder script, which writes into `output` the URL
    // passed in place of %u.
    DesktopEntries::install(
        DesktopEntries::systemFolder(), QStringLiteral("recorder"),
        DesktopEntries::webEntry(QStringLiteral("Recorder"), DesktopEntries::recorderScript() + ' '
                                                                 + output + QStringLiteral(" %u")));
    ASSERT_TRUE(waitUntil(
        [&] {
            // The catalog is refreshed on each poll until it has picked up the newly installed
            // entry.
            browsers.refresh();
            return browsers.browsers().size() == 1;
        },
        10000));
    ASSERT_TRUE(
        GeneralSettings().setDefaultBrowserBundleID(QStringLiteral("recorder")).has_value());
    const AppEntry web =
        addApp(QStringLiteral("Web"), sleeper, QStringLiteral("http://localhost:${PORT:-4321}/"));
    startTray();
    ASSERT_TRUE(waitUntil([&] { return opensAnAddress(web.id); }));
    action(web.id, "trayAppOpenAction")->trigger();
    EXPECT_EQ(DesktopEntries::recordedArguments(output),
              QStringList{QStringLiteral("http://localhost:4321/")});
}

} // namespace
