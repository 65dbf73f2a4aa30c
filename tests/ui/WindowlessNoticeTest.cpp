#include "windowed/WindowlessNotice.h"
#include "core/CrashNotifier.h"
#include "windowed/MainWindows.h"

#include "FakeNotificationService.h"
#include "TrayFixture.h"

namespace {

struct NoticeCase
{
    const char* name;
    bool desktopHasTray;
    bool showsTray;
    int runningApps;
    // What the first close of the window posts; none: nothing.
    std::optional<QString> body;
};

// The user closes the main window while apps run, on a desktop with a tray or without one, with
// the program's notices going to a notification service on the test's own session bus.
class WindowlessNoticeTest : public TrayFixture, public testing::WithParamInterface<NoticeCase>
{
protected:
    WindowlessNoticeTest()
        : windows(context(), MainWindow::Parts{{}, {}, prompter})
        , marker([](std::optional<QString>) {})
    {}

    // Opens a main window, closes it as the user does, then posts a notification of another kind
    // through the same bus connection: the service receives the calls in the order they were
    // sent, so once the marker is there, anything the close posted is there too.
    [[nodiscard]] QList<FakeNotificationService::Notification> closeTheWindow()
    {
        windows.open()->close();
        EXPECT_TRUE(waitUntil([&] { return windows.windows().isEmpty(); }));
        const QString name = QStringLiteral("marker %1").arg(++marks);
        marker.notify(name, name, QString());
        EXPECT_TRUE(waitUntil(
            [&] {
                const QList<FakeNotificationService::Notification>& shown = service.notifications();
                return !shown.isEmpty()
                       && shown.last().summary == name + QStringLiteral(" si è interrotta");
            },
            10000));
        QList<FakeNotificationService::Notification> notices;
        for (const FakeNotificationService::Notification& shown : service.notifications()) {
            if (shown.summary == WindowlessNotice::summary())
                notices.append(shown);
        }
        return notices;
    }

    FakeNotificationService service;
    MainWindows windows;
    CrashNotifier marker;
    int marks = 0;
};

TEST_P(WindowlessNoticeTest, TellsOnceThatTheAppsGoOnWhereNoTrayShowsThem)
{
    const NoticeCase& c = GetParam();
    ASSERT_TRUE(service.registered());
    for (int i = 0; i < c.runningApps; ++i) {
        const AppEntry app = addApp(QStringLiteral("App %1").arg(i + 1));
        manager.start(app);
        ASSERT_TRUE(waitUntilReady(*manager.process(app.id)));
    }
    desktopHasTray = c.desktopHasTray;
    setShowsTray(c.showsTray);
    startTray();
    const WindowlessNotice notice(windows, *tray, manager);

    const QList<FakeNotificationService::Notification> first = closeTheWindow();
    ASSERT_EQ(first.size(), c.body ? 1 : 0);
    if (c.body) {
        EXPECT_EQ(first.first().appName, "Orvane Deploy");
        EXPECT_EQ(first.first().body, *c.body);
    }
    // Once per run.
    EXPECT_EQ(closeTheWindow().size(), first.size());
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowlessNoticeTest,
    testing::Values(
        NoticeCase{"NoTrayTwoApps", false, true, 2,
                   QStringLiteral("2 app sono ancora in esecuzione. Avvialo di nuovo per "
                                  "riaprire la finestra.")},
        NoticeCase{"NoTrayOneApp", false, true, 1,
                   QStringLiteral("1 app è ancora in esecuzione. Avvialo di nuovo per riaprire "
                                  "la finestra.")},
        NoticeCase{"NoTrayNoApps", false, true, 0, std::nullopt},
        NoticeCase{"IconTurnedOff", true, false, 2,
                   QStringLiteral("2 app sono ancora in esecuzione. Avvialo di nuovo per "
                                  "riaprire la finestra.")},
        NoticeCase{"IconInTheTray", true, true, 2, std::nullopt}),
    [](const testing::TestParamInfo<NoticeCase>& param) { return std::string(param.param.name); });

// No apps at the first close: nothing said, and the first close with apps running still tells.
TEST_F(WindowlessNoticeTest, ACloseWithoutAppsDoesNotUseTheNoticeUp)
{
    ASSERT_TRUE(service.registered());
    desktopHasTray = false;
    startTray();
    const WindowlessNotice notice(windows, *tray, manager);
    EXPECT_TRUE(closeTheWindow().isEmpty());
    const AppEntry app = addApp(QStringLiteral("Web"));
    manager.start(app);
    ASSERT_TRUE(waitUntilReady(*manager.process(app.id)));
    EXPECT_EQ(closeTheWindow().size(), 1);
}

} // namespace
