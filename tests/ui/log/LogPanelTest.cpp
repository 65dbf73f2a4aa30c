/*
 * Shows a LogPanel on screen with a real app's log and checks how its view, scroll bar and
 * controls react as output arrives, is trimmed or is cleared. The fixture owns the test
 * environment, a process manager and the panel. show() attaches a process and waits for the window
 * to be exposed. Helpers read the scroll position, whether the model has caught up with the log,
 * and the text of the top visible row. The tests cover the follow switch, hand scrolling turning
 * following off, selection and scroll position surviving trims, the clear button with its empty
 * text, and copying selected lines as plain text.
 */
#include "ui/log/LogPanel.h"
#include "ui/components/SwitchCheckBox.h"
#include "ui/log/LogModel.h"
#include "ui/log/LogView.h"

#include "LogTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A log panel on screen, showing one real app's log.
class LogPanelTest : public ::testing::Test
{
protected:
    // The fixed size makes a few hundred lines more than the view can show at once, so the scroll
    // bar gets a range.
    void show(AppProcess& process)
    {
        panel.resize(700, 420);
        panel.setProcess(&process);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    [[nodiscard]] LogView& view() const { return panel.view(); }
    [[nodiscard]] QScrollBar& bar() const { return *view().verticalScrollBar(); }
    // At the end means the bar sits on its maximum. With nothing to scroll, both are zero and this
    // holds too.
    [[nodiscard]] bool atEnd() const { return bar().value() == bar().maximum(); }
    // The rows are as current as the log.
    [[nodiscard]] bool caughtUp(const AppProcess& process) const
    {
        // Equal counts alone could hold while the rows still lag behind a trim, so the last row's
        // line ID is also compared with the log's last line. An empty log needs only zero rows.
        return panel.model().rowCount() == process.lines().size()
               && (process.lines().isEmpty()
                   || panel.model().lineID(panel.model().rowCount() - 1)
                          == process.lines().constLast().id);
    }
    // The text of the line at the top of the visible area.
    [[nodiscard]] QString topLine() const
    {
        // The point (4, 1) lies just inside the viewport's top-left corner, so indexAt returns the
        // first visible row.
        return panel.model().plainText(view().indexAt(QPoint(4, 1)).row());
    }

    // Members are destroyed in reverse order: the panel goes first, then the manager, then the
    // environment the app ran in.
    TestEnvironment environment;
    ProcessManager manager{std::nullopt};
    LogPanel panel;
};

TEST_F(LogPanelTest, FollowsTheEndWhileSeguiIsOnAndStaysPutWhenOff)
{
    manager.start(
        appEntry(QStringLiteral("app"), steppedWriter({300, 300, 1900}), environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    show(process);
    auto* follow = panel.findChild<SwitchCheckBox*>(QStringLiteral("logFollowSwitch"));
    ASSERT_NE(follow, nullptr);
    EXPECT_TRUE(follow->isChecked());
    // Following is on from the start, and 300 lines overflow the panel, so the bar has a range and
    // must sit at its end.
    ASSERT_TRUE(waitForOutput([&] { return lastLineNumber(process) == 300 && caughtUp(process); }));
    EXPECT_GT(bar().maximum(), 0);
    EXPECT_TRUE(atEnd());

    releaseStep(environment.root(), 1);
    ASSERT_TRUE(waitForOutput([&] { return lastLineNumber(process) == 600 && caughtUp(process); }));
    EXPECT_TRUE(atEnd());

    // Off: the view stays where it is, even while old lines leave from the top.
    QTest::mouseClick(follow, Qt::LeftButton);
    EXPECT_FALSE(follow->isChecked());
    view().scrollTo(panel.model().index(500), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(topLine(), QStringLiteral("line 500")); // row 0 is the start line
    releaseStep(environment.root(), 2);
    ASSERT_TRUE(
        waitForOutput([&] { return lastLineNumber(process) == 2500 && caughtUp(process); }));
    ASSERT_GT(process.lines().constFirst().id, 0); // lines were trimmed
    // Rows were removed above it, yet the same line stays at the top: the scroll position has to
    // move back by the removed rows.
    EXPECT_EQ(topLine(), QStringLiteral("line 500"));
    EXPECT_FALSE(atEnd());

    // On again: straight to the end.
    QTest::mouseClick(follow, Qt::LeftButton);
    EXPECT_TRUE(atEnd());
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    ASSERT_TRUE(waitForOutput([&] { return caughtUp(process); }));
    EXPECT_TRUE(atEnd());
}

TEST_F(LogPanelTest, ScrollingBackByHandTurnsFollowingOff)
{
    manager.start(appEntry(QStringLiteral("app"), steppedWriter({300}), environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    show(process);
    ASSERT_TRUE(waitForOutput([&] { return lastLineNumber(process) == 300 && caughtUp(process); }));
    // A page step up, as a user would do it, leaves the end. The panel must notice this and turn
    // following off by itself.
    bar().triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_FALSE(panel.followsOutput());
    EXPECT_FALSE(atEnd());
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

TEST_F(LogPanelTest, SelectionAndTheLinesInViewSurviveTrimming)
{
    manager.start(appEntry(QStringLiteral("app"), steppedWriter({2000, 600}), environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    show(process);
    // Following is off before output arrives, so the view does not chase the end while the rows
    // under test are set up.
    panel.setFollowsOutput(false);
    ASSERT_TRUE(
        waitForOutput([&] { return lastLineNumber(process) == 2000 && caughtUp(process); }));
    // A linear search by text that returns -1 when no row matches.
    const auto rowOf = [&](const QString& text) {
        for (int row = 0; row < panel.model().rowCount(); ++row) {
            if (panel.model().plainText(row) == text)
                return row;
        }
        return -1;
    };
    view().setCurrentIndex(panel.model().index(rowOf(QStringLiteral("line 10"))));
    view().scrollTo(panel.model().index(rowOf(QStringLiteral("line 1700"))),
                    QAbstractItemView::PositionAtTop);
    ASSERT_EQ(topLine(), QStringLiteral("line 1700"));
    view().selectionModel()->select(panel.model().index(rowOf(QStringLiteral("line 1705"))),
                                    QItemSelectionModel::ClearAndSelect);

    releaseStep(environment.root(), 1);
    ASSERT_TRUE(
        waitForOutput([&] { return lastLineNumber(process) == 2600 && caughtUp(process); }));
    ASSERT_GT(process.lines().constFirst().id, 10); // "line 10", the current row, is gone
    EXPECT_EQ(topLine(), QStringLiteral("line 1700"));
    const QModelIndexList selected = view().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The selection stays on the same line, not on the same row number, after rows left from the
    // front.
    EXPECT_EQ(panel.model().plainText(selected.first().row()), QStringLiteral("line 1705"));
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

TEST_F(LogPanelTest, SvuotaClearsTheLogAndTheEmptyTextComesBack)
{
    auto* empty = panel.findChild<QLabel*>(QStringLiteral("logEmptyText"));
    auto* clear = panel.findChild<QAbstractButton*>(QStringLiteral("logClearButton"));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(clear, nullptr);
    // The panel is shown before the app starts, so the empty text and the disabled clear button
    // are checked first.
    AppProcess& process = *manager.process(QStringLiteral("app"));
    show(process);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(),
              QStringLiteral("Nessun output. Avvia l'applicativo per vedere il log."));
    EXPECT_FALSE(clear->isEnabled());

    // The panel only emits clearRequested. The test plays its owner's part by clearing the
    // manager's log.
    QObject::connect(&panel, &LogPanel::clearRequested,
                     [&] { manager.clearLog(QStringLiteral("app")); });
    manager.start(appEntry(QStringLiteral("app"), steppedWriter({50, 1}), environment.root()));
    ASSERT_TRUE(waitForOutput([&] { return lastLineNumber(process) == 50 && caughtUp(process); }));
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(clear->isEnabled());

    QTest::mouseClick(clear, Qt::LeftButton);
    // The log is empty right after the click, because the lambda connected above runs within it.
    // The rows follow only on a later update.
    EXPECT_TRUE(process.lines().isEmpty());
    ASSERT_TRUE(waitForOutput([&] { return caughtUp(process); }));
    EXPECT_EQ(panel.model().rowCount(), 0);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(clear->isEnabled());

    releaseStep(environment.root(), 1);
    // The first line after the clear comes back as the only row.
    ASSERT_TRUE(waitForOutput([&] { return lastLineNumber(process) == 51 && caughtUp(process); }));
    EXPECT_EQ(panel.model().rowCount(), 1);
    EXPECT_FALSE(empty->isVisible());
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

TEST_F(LogPanelTest, CopiesTheSelectedLinesWithoutTheirColours)
{
    manager.start(appEntry(
        QStringLiteral("app"),
        QStringLiteral(
            R"(printf '\033[1;31mERROR\033[0m disk\tfull\nplain\n\033[38;5;208mwarm\033[0m\n'; exec sleep 60)"),
        environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    show(process);
    // Four lines: the start line plus the three printed.
    ASSERT_TRUE(waitForOutput([&] { return process.lines().size() == 4 && caughtUp(process); }));
    view().setFocus();
    // Rows are selected out of order, 3 then 1, yet the ERROR line comes first: copying follows
    // row order. Its tab stays a tab rather than the spaces the parser draws, and the colour codes
    // are gone.
    view().selectionModel()->select(panel.model().index(3), QItemSelectionModel::Select);
    view().selectionModel()->select(panel.model().index(1), QItemSelectionModel::Select);
    QApplication::clipboard()->clear();
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ERROR disk\tfull\nwarm"));

    view().selectAll();
    view().copySelection();
    EXPECT_EQ(QApplication::clipboard()->text().count(QChar(27)), 0);
    // The four rows, start line included, join with three newlines, so splitting gives four parts.
    EXPECT_EQ(QApplication::clipboard()->text().split(QLatin1Char('\n')).size(), 4);
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

} // namespace
