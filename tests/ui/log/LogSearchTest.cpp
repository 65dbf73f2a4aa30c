/*
 * Drives the log panel's search through its widgets as a user would. The fixture starts an app
 * whose script writes 300 lines, three of them holding "error". It waits until both the process
 * and the panel's model hold 301 lines, then finds the search field and count label by object
 * name. Tests press Ctrl+F, Return, Shift+Return and Escape, and check the count label, the
 * current match's plain text and whether its row is fully in the viewport. They also release 200
 * more lines to see that a shown match holds the scroll position, and grab the viewport to find
 * the current-match colour in its pixels.
 */
#include "ui/log/LogSearch.h"
#include "ui/log/LogLineDelegate.h"
#include "ui/log/LogModel.h"
#include "ui/log/LogPanel.h"
#include "ui/log/LogSearchBar.h"
#include "ui/log/LogView.h"

#include "LogTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An app whose log holds "error" on lines 100, 200 and 300 (in colour on 200), then 200 lines
// more when asked. The script is a file, so that the start line does not hold the words.
QString writerWithErrors(const QString& folder)
{
    writeFile(folder + QStringLiteral("/writer.sh"),
              "for i in $(seq 1 300); do\n"
              "  case $i in\n"
              "    100|300) echo \"line $i error\";;\n"
              "    200) printf 'line 200 \\033[31mERR\\033[0mOR\\n';;\n"
              "    *) echo \"line $i\";;\n"
              "  esac\n"
              "done\n"
              "until [ -e go1 ]; do sleep 0.02; done\n"
              "seq -f 'more %g' 1 200\n"
              "exec sleep 60\n");
    // exec makes the app's shell become sh running the script, the plain shell that the support
    // header says stops at SIGTERM at once.
    return QStringLiteral("exec sh writer.sh");
}

class LogSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.start(appEntry(QStringLiteral("app"), writerWithErrors(environment.root()),
                               environment.root()));
        process = manager.process(QStringLiteral("app"));
        panel.resize(700, 420);
        panel.setProcess(process);
        panel.show();
        panel.activateWindow();
        // Key clicks in the tests need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        // Both counts are checked because the model can lag behind the process's lines, and tests
        // need every first-batch row in place.
        ASSERT_TRUE(waitForOutput([&] {
            return process->lines().size() == 301
                   && panel.model().rowCount() == process->lines().size();
        }));
        field = panel.findChild<QLineEdit*>(QStringLiteral("logSearchField"));
        count = panel.findChild<QLabel*>(QStringLiteral("logSearchCount"));
        // Asserted here so tests can use both pointers without checks.
        ASSERT_NE(field, nullptr);
        ASSERT_NE(count, nullptr);
    }

    void TearDown() override
    {
        manager.stop(QStringLiteral("app"));
        // The fixture is torn down only after the app is inactive.
        ASSERT_TRUE(waitUntilInactive(*process));
    }

    // The text of the line the current match is on, and whether that row is in view.
    [[nodiscard]] QString currentLine() const
    {
        // Goes from the match's lineID to the model's current row, so it still works after rows
        // move; returns an empty string when there is no match.
        const auto match = search().current();
        if (!match)
            return {};
        return panel.model().plainText(*panel.model().row(match->lineID));
    }
    [[nodiscard]] bool currentInView() const
    {
        const auto match = search().current();
        if (!match)
            return false;
        // In view means whole: the row's top is at or below 0 and its bottom above the viewport's
        // height.
        const QRect rect =
            panel.view().visualRect(panel.model().index(*panel.model().row(match->lineID)));
        return rect.top() >= 0 && rect.bottom() < panel.view().viewport()->height();
    }
    // Assumes the panel owns a LogSearch child; it is dereferenced unchecked.
    [[nodiscard]] const LogSearch& search() const { return *panel.findChild<LogSearch*>(); }

    TestEnvironment environment;
    ProcessManager manager{std::nullopt};
    AppProcess* process = nullptr;
    LogPanel panel;
    QLineEdit* field = nullptr;
    QLabel* count = nullptr;
};

TEST_F(LogSearchTest, CtrlFFindsTheMatchesAndEnterMovesBetweenThem)
{
    // The bar starts hidden, and Ctrl+F must reach it from the view.
    EXPECT_FALSE(panel.searchBar().isVisible());
    panel.view().setFocus();
    QTest::keyClick(&panel.view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(panel.searchBar().isVisible());
    EXPECT_TRUE(field->hasFocus());

    // Case is ignored, and colours do not split a word.
    QTest::keyClicks(field, QStringLiteral("ERROR"));
    EXPECT_EQ(count->text(), QStringLiteral("3 di 3"));
    EXPECT_EQ(currentLine(), QStringLiteral("line 300 error"));
    EXPECT_TRUE(currentInView());

    // Shift+Return steps back: 3 → 2 → 1.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(count->text(), QStringLiteral("2 di 3"));
    EXPECT_EQ(currentLine(), QStringLiteral("line 200 ERROR"));
    EXPECT_TRUE(currentInView());
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(currentLine(), QStringLiteral("line 100 error"));
    EXPECT_TRUE(currentInView());
    // Return steps forward from match 1 to 2.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(count->text(), QStringLiteral("2 di 3"));
    QTest::keyClick(field, Qt::Key_Return);
    // From 2, one Return reaches 3 and the next wraps to 1.
    QTest::keyClick(field, Qt::Key_Return); // past the last: back to the first
    EXPECT_EQ(count->text(), QStringLiteral("1 di 3"));

    // A query with no match shows "Nessun risultato" instead of a count.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("nowhere"));
    EXPECT_EQ(count->text(), QStringLiteral("Nessun risultato"));

    // Escape hides the bar and drops every match.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(panel.searchBar().isVisible());
    EXPECT_EQ(search().count(), 0);
}

TEST_F(LogSearchTest, FollowingWaitsWhileAMatchIsShown)
{
    ASSERT_TRUE(panel.followsOutput());
    panel.findAction().trigger();
    QTest::keyClicks(field, QStringLiteral("line 100 "));
    ASSERT_EQ(count->text(), QStringLiteral("1 di 1"));
    QScrollBar& bar = *panel.view().verticalScrollBar();
    // Opening the match scrolled the view up from the bottom, so bar.value() below the maximum
    // marks the match's position.
    const int shownAt = bar.value();
    EXPECT_LT(shownAt, bar.maximum());

    // Creating go1 lets the script write 200 more lines, for 501 rows with the start line.
    releaseStep(environment.root(), 1);
    ASSERT_TRUE(waitForOutput(
        [&] { return process->lines().size() == 501 && panel.model().rowCount() == 501; }));
    // New output does not scroll while a match is shown.
    EXPECT_EQ(bar.value(), shownAt);
    EXPECT_TRUE(currentInView());
    EXPECT_TRUE(panel.followsOutput()); // paused, not switched off

    // Closing the search lets following resume and jump to the end.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(bar.value(), bar.maximum());
}

TEST_F(LogSearchTest, TheMatchesAreMarkedOnScreen)
{
    panel.findAction().trigger();
    QTest::keyClicks(field, QStringLiteral("error"));
    ASSERT_TRUE(search().current().has_value());
    const LogSearch::Match match = *search().current();
    const LogLineDelegate& delegate = panel.view().lineDelegate();
    const QRect row =
        panel.view().visualRect(panel.model().index(*panel.model().row(match.lineID)));
    const QImage image = panel.view().viewport()->grab().toImage();
    // The grab is in device pixels, so logical positions are multiplied by this ratio.
    const qreal ratio = image.devicePixelRatio();
    // Where the match's background shows between the glyphs: its first column, near the top.
    const int x =
        static_cast<int>((row.left() + LogLineDelegate::leadingPadding
                          + (static_cast<qreal>(match.start) + 0.5) * delegate.columnWidth())
                         * ratio);
    int marked = 0;
    // Scans the whole row's height in that column. One pixel of the current-match colour is
    // enough, since glyphs cover part of the column.
    for (int y = row.top(); y < row.bottom(); ++y) {
        if (image.pixelColor(x, static_cast<int>(y * ratio)) == delegate.colors().currentMatch)
            ++marked;
    }
    EXPECT_GT(marked, 0);
}

} // namespace
