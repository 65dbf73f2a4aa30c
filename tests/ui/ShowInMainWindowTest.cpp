/*
 * Checks that a notification's click and a tray row's name bring up a main window with the right
 * app selected after every window has been closed. The fixture gives the router a MainWindows as
 * its host and a way to open a new window; shownSelection reads the selection of the one visible
 * window. The tests reach the router only through the callbacks the notifier and the tray call.
 */
#include "core/CrashNotifier.h"
#include "ui/main/SelectionGuard.h"
#include "ui/tray/TrayIcon.h"
#include "ui/tray/TrayPanel.h"
#include "ui/tray/TrayPanelRow.h"
#include "windowed/MainWindows.h"

#include "FakeNotificationService.h"
#include "FakeTraySurface.h"
#include "UIFixture.h"

#include <QAbstractButton>
#include <QTest>
#include <QToolButton>

namespace {

// Every main window closed, as a user leaves the program in the tray: the router opens a new one
// for a notification's click or a tray row's name, with the app selected.
class ShowInMainWindow : public UIFixture
{
protected:
    ShowInMainWindow()
        : windows(context(), MainWindow::Parts{{}, {}, prompter})
    {
        // The destructor clears this host because the windows member is destroyed after the
        // destructor body, while the router, from UIFixture, outlives it.
        router.setHost(&windows);
        router.setOpenMainWindow([this] { windows.open(); });
    }
    ~ShowInMainWindow() override { router.setHost(nullptr); }

    [[nodiscard]] std::optional<QString> shownSelection()
    {
        const QList<MainWindow*> open = windows.windows();
        // No value unless exactly one window is open and visible, so a second or hidden window
        // keeps the wait going.
        if (open.size() != 1 || !open.first()->isVisible())
            return std::nullopt;
        return open.first()->selectionGuard().selection();
    }
    void closeEveryWindow()
    {
        for (MainWindow* open : windows.windows())
            open->close();
        // Windows leave the list only after closing completes, hence the wait.
        ASSERT_TRUE(waitUntil([&] { return windows.windows().isEmpty(); }));
    }

    MainWindows windows;
};

TEST_F(ShowInMainWindow, ANotificationClickOpensAWindowOnTheApp)
{
    addApp(QStringLiteral("Web"));
    const AppEntry api = addApp(QStringLiteral("Api"));
    windows.open();
    closeEveryWindow();

    FakeNotificationService service;
    ASSERT_TRUE(service.registered());
    // The notifier's callback hands the app's ID to the router's show.
    CrashNotifier notifier([this](std::optional<QString> appID) { router.show(appID); });
    notifier.notify(api.id, api.name, QStringLiteral("Codice di uscita 1"));
    ASSERT_TRUE(waitUntil([&] { return !notifier.posted().isEmpty(); }, 10000));

    // Clicks the first posted notification, the only one posted here.
    service.click(notifier.posted().keys().first());
    EXPECT_TRUE(waitUntil([&] { return shownSelection() == api.id; }, 10000));
}

TEST_F(ShowInMainWindow, ATrayRowNameOpensAWindowOnTheApp)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    addApp(QStringLiteral("Api"));
    TrayIcon tray(
        context(), prompter, [] { return std::make_unique<FakeTraySurface>(); },
        environment.root() + QStringLiteral("/preferences.json"));
    ASSERT_TRUE(tray.start().has_value());
    // Clicking the tray surface opens the panel, which must then be exposed before its rows are
    // searched.
    static_cast<FakeTraySurface*>(tray.surface())->click();
    ASSERT_TRUE(tray.panel());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tray.panel()));
    TrayPanelRow* row = nullptr;
    // Finds Web's row by its entry's ID, not by position.
    for (TrayPanelRow* candidate : tray.panel()->findChildren<TrayPanelRow*>()) {
        if (candidate->entry().id == web.id)
            row = candidate;
    }
    ASSERT_TRUE(row);
    QTest::mouseClick(row->findChild<QAbstractButton*>(QStringLiteral("trayRowName")),
                      Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return shownSelection() == web.id; }, 10000));
    // Opening the main window also closes the panel.
    EXPECT_TRUE(waitUntil([&] { return tray.panel() == nullptr; }));
}

} // namespace
