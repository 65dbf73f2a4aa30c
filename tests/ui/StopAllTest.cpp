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
    ASSERT_EQ(asker.waiting(), 1);
    const Question& question = asker.asked().constLast();
    EXPECT_EQ(question.message, "Arrestare 2 app?");
    EXPECT_EQ(question.informativeText, "Tutte le app in esecuzione verranno arrestate.");
    ASSERT_EQ(question.buttons.size(), 2);
    EXPECT_EQ(question.buttons.at(0).title, "Arresta tutte");
    EXPECT_EQ(question.buttons.at(0).role, Question::Button::Role::destructive);
    EXPECT_EQ(question.buttons.at(1).title, "Annulla");

    asker.answer(1);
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
    ASSERT_EQ(asker.waiting(), 1);
    asker.answer(0);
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
    EXPECT_TRUE(asker.asked().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return manager.activeCount() == 0; }, 15000));
}

} // namespace
