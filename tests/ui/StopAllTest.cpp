/*
 * Checks the main window's stop-all button and menu action, found by object name, against how many
 * apps run. Apps are started straight through the manager and waited on until each is ready. With
 * two running, the controls ask first through the fixture's prompter, and its answer decides
 * whether anything stops; a single app stops with no question.
 */
#include "ui/main/StopAll.h"
#include "ui/components/StyledButton.h"

#include "UIFixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

class StopAllTest : public UIFixture
{
protected:
    [[nodiscard]] StyledButton& button()
    {
        return *window->findChild<StyledButton*>(QStringLiteral("stopAllButton"));
    }
    [[nodiscard]] QAction& menuItem()
    {
        return *window->findChild<QAction*>(QStringLiteral("stopAllAction"));
    }
    // Waits for each app to be ready before starting the next, so the counts the tests read are
    // settled.
    void startAll(const QList<AppEntry>& apps)
    {
        for (const AppEntry& app : apps) {
            manager.start(app);
            ASSERT_TRUE(waitUntilReady(*manager.process(app.id)));
        }
    }
};

TEST_F(StopAllTest, WithNothingRunningEveryControlIsDisabled)
{
    addApp(QStringLiteral("Web"));
    openWindow();
    EXPECT_FALSE(button().isEnabled());
    EXPECT_EQ(button().toolTip(), "Nessuna app in esecuzione");
    EXPECT_EQ(button().accessibleName(), "Ferma tutto");
    EXPECT_FALSE(menuItem().isEnabled());
    EXPECT_EQ(menuItem().text(), "Ferma tutto");
    // Ctrl+Alt+period, the same keys the button's tooltip names.
    EXPECT_EQ(menuItem().shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Period));
    EXPECT_TRUE(window->controlsMenu()->actions().contains(&menuItem()));
}

TEST_F(StopAllTest, TwoAppsAskFirstAndCancelKeepsBothRunning)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    const AppEntry api = addApp(QStringLiteral("Api"));
    openWindow();
    startAll({web, api});
    EXPECT_EQ(menuItem().text(), "Ferma tutto (2)");
    EXPECT_EQ(button().toolTip(), "Arresta le 2 app attive (Ctrl+Alt+.)");
    ASSERT_TRUE(button().isEnabled());

    QTest::mouseClick(&button(), Qt::LeftButton);
    // The click leaves one question pending and stops nothing yet.
    ASSERT_EQ(prompter->pendingCount(), 1);
    const Prompt& question = prompter->pending(0);
    EXPECT_EQ(question.message, "Arrestare 2 app?");
    EXPECT_EQ(question.informativeText, "Tutte le app in esecuzione verranno arrestate.");
    EXPECT_EQ(question.buttons, QStringList({"Arresta tutte", "Annulla"}));
    // Index 0, the stop button, is both the destructive and the default choice.
    EXPECT_EQ(question.destructiveButton, 0);
    EXPECT_EQ(question.defaultButton, 0);
    EXPECT_EQ(question.window, window.get());

    // Answered by the button's text; the short wait gives any stop the answer started time to show
    // before the counts are checked.
    prompter->answer(0, QStringLiteral("Annulla"));
    QTest::qWait(300);
    EXPECT_EQ(manager.activeCount(), 2);
    EXPECT_EQ(manager.process(web.id)->status(), AppProcess::Status::running());
    EXPECT_EQ(manager.process(api.id)->status(), AppProcess::Status::running());
}

TEST_F(StopAllTest, TheMenuItemStopsEveryAppOnceAgreed)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    const AppEntry api = addApp(QStringLiteral("Api"));
    openWindow();
    startAll({web, api});

    menuItem().trigger();
    ASSERT_EQ(prompter->pendingCount(), 1);
    prompter->answer(0, QStringLiteral("Arresta tutte"));
    // Stopping real processes can take a while, hence the 15-second limit.
    EXPECT_TRUE(waitUntil([&] { return manager.activeCount() == 0; }, 15000));
    EXPECT_FALSE(menuItem().isEnabled());
    EXPECT_FALSE(button().isEnabled());
}

TEST_F(StopAllTest, OneAppStopsWithoutAQuestion)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    openWindow();
    startAll({web});
    EXPECT_EQ(menuItem().text(), "Ferma tutto (1)");

    QTest::mouseClick(&button(), Qt::LeftButton);
    // asked() is empty: no question was ever posed, not just none left pending.
    EXPECT_TRUE(prompter->asked().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return manager.activeCount() == 0; }, 15000));
}

} // namespace
