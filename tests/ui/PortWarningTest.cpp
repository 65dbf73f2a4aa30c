/*
 * Checks port-conflict warnings fed by a PortWatch whose search function counts its calls before
 * asking PortGuard for the listeners of the given ports. A PortHolder process keeps a port open.
 * An app whose URL uses that port gets a row label naming the holder and its pid, which goes away
 * once the holder is gone. Hiding the main window makes the watch inactive until the window is
 * shown again. The detail view's PortWarning hides and stops watching once the app itself runs.
 */
#include "ui/components/PortWarning.h"
#include "core/PortWatch.h"
#include "ui/components/PortWarningRows.h"
#include "ui/detail/AppDetailView.h"
#include "ui/main/AppListView.h"
#include "ui/main/MainWindowParts.h"

#include "UIFixture.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

class PortWarningTest : public UIFixture
{
protected:
    // searches lets the tests tell whether polling goes on. With 200 ms given to the watch, the
    // 700 ms quiet wait in AHiddenWindowStopsSearching would see several searches if polling had
    // not stopped.
    PortWarningTest()
        : portWatch(
            [this](QList<quint16> ports) {
                ++searches;
                return PortGuard::findListenersOfPorts(std::move(ports));
            },
            200ms)
    {}

    // Copies the fixture's context and points it at this watch, so a window built from it uses the
    // counting search.
    [[nodiscard]] UIContext watchingContext()
    {
        UIContext result = context();
        result.portWatch = &portWatch;
        return result;
    }
    // Only the prompter part is given. WA_DeleteOnClose is cleared so that closing the window
    // leaves the unique_ptr the only owner.
    void openWatchingWindow()
    {
        window =
            std::make_unique<MainWindow>(watchingContext(), MainWindow::Parts{{}, {}, prompter});
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Returns the list row's warning label for appID, or an empty optional while no warning
    // stands.
    [[nodiscard]] std::optional<PortWarningLabel> rowLabel(const QString& appID)
    {
        return window->listView()->portWarnings()->label(appID);
    }

    int searches = 0;
    PortWatch portWatch;
};

TEST_F(PortWarningTest, ARowWarnsWhileAnotherProcessHoldsThePortAndStopsWhenItIsFree)
{
    // holder is an optional so that reset() can end the holding process in the middle of the test.
    auto holder = std::make_optional<PortHolder>(environment.root(), QStringLiteral("holder"));
    const quint16 port = holder->port();
    const pid_t pid = holder->pid();
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper, localURL(port));
    const AppEntry plain = addApp(QStringLiteral("Plain"));
    openWatchingWindow();

    ASSERT_TRUE(waitUntil([&] { return rowLabel(web.id).has_value(); }, 5000));
    EXPECT_EQ(rowLabel(web.id)->text(),
              QStringLiteral("Porta %1 occupata da holder (PID %2)").arg(port).arg(pid));
    EXPECT_EQ(rowLabel(web.id)->toolTip(),
              rowLabel(web.id)->text() + ". Avviando l'app ti verrà chiesto cosa fare.");
    // Plain was added without a URL, so its row shows no label.
    EXPECT_FALSE(rowLabel(plain.id).has_value());

    holder.reset();
    EXPECT_TRUE(waitUntil([&] { return !rowLabel(web.id).has_value(); }, 5000));
}

TEST_F(PortWarningTest, AHiddenWindowStopsSearching)
{
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    addApp(QStringLiteral("Web"), sleeper, localURL(holder.port()));
    openWatchingWindow();
    // At least two searches prove polling is running before the window is hidden.
    ASSERT_TRUE(waitUntil([&] { return searches >= 2; }, 5000));
    window->hide();
    EXPECT_TRUE(waitUntil([&] { return !portWatch.isActive(); }, 2000));
    const int settled = searches;
    QTest::qWait(700);
    EXPECT_EQ(searches, settled);

    window->show();
    EXPECT_TRUE(waitUntil([&] { return searches > settled; }, 2000));
}

TEST_F(PortWarningTest, TheDetailHeaderSaysWhoAndGoesWhileTheAppRuns)
{
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    // The app itself listens elsewhere: what matters is that it runs.
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper, localURL(holder.port()));
    // The standard parts give the window a detail view, which openWatchingWindow's bare parts do
    // not.
    MainWindow::Parts parts = MainWindowParts::standard(watchingContext());
    parts.prompter = prompter;
    window = std::make_unique<MainWindow>(watchingContext(), std::move(parts));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    clickRow(web.id);
    auto* detail = window->findChild<AppDetailView*>();
    ASSERT_NE(detail, nullptr);
    auto* warning = detail->findChild<PortWarning*>(QStringLiteral("portWarning"));
    ASSERT_NE(warning, nullptr);

    ASSERT_TRUE(waitUntil([&] { return warning->isVisible(); }, 5000));
    EXPECT_EQ(warning->accessibleName(), QStringLiteral("Porta %1 occupata da holder (PID %2)")
                                             .arg(holder.port())
                                             .arg(holder.pid()));
    // A width over 100 shows the warning keeps room for its text instead of collapsing.
    EXPECT_GT(warning->sizeHint().width(), 100);

    // Once the app is ready the warning hides and isWatching turns false, even though the holder
    // still holds the port.
    manager.start(web);
    ASSERT_TRUE(waitUntilReady(*manager.process(web.id)));
    EXPECT_TRUE(waitUntil([&] { return !warning->isVisible(); }, 2000));
    EXPECT_FALSE(warning->isWatching());
}

} // namespace
