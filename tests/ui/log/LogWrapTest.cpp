/*
 * Checks how the log view wraps long lines. The fixture fetches the app's process, writes a shell
 * script into the test folder and starts it as the app, and shows the panel at a chosen width.
 * Helpers read the delegate's wrap results, find rows by text, and scan a viewport grab for
 * anything but the background colour. Tests cover where lines break, copying a wrapped line,
 * rewrapping on resize with the top row held, following to the last visual line, keeping rows
 * steady as old lines are trimmed, and bringing a deep match into view.
 */
#include "ui/log/LogLineDelegate.h"
#include "ui/log/LogModel.h"
#include "ui/log/LogPanel.h"
#include "ui/log/LogSearch.h"
#include "ui/log/LogView.h"

#include "LogTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Forty words of eight letters: a line that wraps between words in a narrow log.
QString words()
{
    // Each word is "parola" plus two digits, 8 characters. Joined by single spaces, word i starts
    // at column 9 × i and ends at 9 × i + 7, in 359 characters in all.
    QStringList list;
    for (int i = 0; i < 40; ++i)
        list.append(QStringLiteral("parola%1").arg(i, 2, 10, QLatin1Char('0')));
    return list.join(QLatin1Char(' '));
}

// One word far wider than a narrow log.
const QString token = QStringLiteral("token=") + QString(200, QLatin1Char('x'));

// Greek words, which the text engine measures and wraps.
QString greek()
{
    QStringList list;
    for (int i = 0; i < 30; ++i)
        list.append(QString::fromUtf8("λόγος%1").arg(i));
    return list.join(QLatin1Char(' '));
}

// A log panel on screen, showing the log of an app whose output a script in its folder writes.
class LogWrapTest : public ::testing::Test
{
protected:
    // Only fetches the process. Each test shows the panel and calls start() itself, in its own
    // order.
    void SetUp() override { process = manager.process(QStringLiteral("app")); }

    void TearDown() override
    {
        // Stopping is needed only when the app is still running.
        if (!process->isActive())
            return;
        manager.stop(QStringLiteral("app"));
        ASSERT_TRUE(waitUntilInactive(*process));
    }

    void show(int width)
    {
        panel.resize(width, 420);
        panel.setProcess(process);
        panel.show();
        panel.activateWindow();
        // Focus and key clicks in the tests need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    }

    void start(const QByteArray& script)
    {
        // The file is written before the app starts, since the start command runs it. The trailing
        // sleep keeps the app active after its output.
        writeFile(environment.root() + QStringLiteral("/writer.sh"), script + "exec sleep 60\n");
        manager.start(appEntry(QStringLiteral("app"), QStringLiteral("exec sh writer.sh"),
                               environment.root()));
    }

    // Waits until the rows show the log's `count` lines.
    [[nodiscard]] bool showsLines(qsizetype count) const
    {
        // Waits on both counts, since the model's rows can lag behind the process's lines.
        return waitForOutput(
            [&] { return process->lines().size() == count && panel.model().rowCount() == count; });
    }

    [[nodiscard]] LogView& view() const { return panel.view(); }
    [[nodiscard]] const LogLineDelegate& delegate() const { return view().lineDelegate(); }
    [[nodiscard]] int lineHeight() const { return delegate().lineHeight(); }
    [[nodiscard]] QRect rowRect(int row) const
    {
        return view().visualRect(panel.model().index(row));
    }
    // How many characters of one column a visual line holds.
    [[nodiscard]] int columnsPerLine() const
    {
        // Rounds down because a partial column holds no character; a text width of 370 with
        // columns of 8 gives 46.25, so 46.
        return static_cast<int>(std::floor(delegate().textWidth() / delegate().columnWidth()));
    }
    [[nodiscard]] int rowStartingWith(const QString& text) const
    {
        // A linear scan: the first row whose plain text starts with the text, or -1 when none
        // does.
        for (int row = 0; row < panel.model().rowCount(); ++row) {
            if (panel.model().plainText(row).startsWith(text))
                return row;
        }
        return -1;
    }
    // Whether anything but the log's background is drawn in `area` of the viewport.
    [[nodiscard]] bool drawnIn(const QImage& image, const QRect& area) const
    {
        const qreal ratio = image.devicePixelRatio();
        // Turns the logical area into device pixels. Right and bottom are one pixel before the
        // scaled exclusive edge: at ratio 2, logical x 0 to 9 becomes pixels 0 to 19.
        const QRect pixels(
            QPoint(static_cast<int>(area.left() * ratio), static_cast<int>(area.top() * ratio)),
            QPoint(static_cast<int>((area.right() + 1) * ratio) - 1,
                   static_cast<int>((area.bottom() + 1) * ratio) - 1));
        // Clips to the image, so areas reaching past the viewport are safe to pass.
        const QRect inside = pixels.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                // Any pixel not exactly the background, including antialiased edges, counts as
                // drawn.
                if (image.pixel(x, y) != delegate().colors().background.rgb())
                    return true;
            }
        }
        return false;
    }

    TestEnvironment environment;
    ProcessManager manager{std::nullopt};
    AppProcess* process = nullptr;
    LogPanel panel;
};

TEST_F(LogWrapTest, ALongLineWrapsBetweenWordsWithinTheWidthAndALongerWordBreaks)
{
    show(400);
    // printf '%s\n' prints each single-quoted argument on a line of its own, giving three log
    // lines.
    start("printf '%s\\n' '" + words().toUtf8() + "' '" + token.toUtf8() + "' '" + greek().toUtf8()
          + "'\n");
    ASSERT_TRUE(showsLines(4)); // the start line, the words, the token, the Greek
    const int wordsRow = 1;
    const int tokenRow = 2;
    const int greekRow = 3;
    const int columns = columnsPerLine();
    // At least 20 columns means at least two words per visual line: (20 + 1) / 9 = 2.
    ASSERT_GE(columns, 20);

    // Wrapping leaves nothing to scroll sideways.
    EXPECT_FALSE(view().horizontalScrollBar()->isVisible());
    EXPECT_EQ(view().horizontalScrollBar()->maximum(), 0);

    // As many words as fit on each visual line (a word's trailing space may hang past the edge),
    // and no word cut.
    const int wordsPerLine = (columns + 1) / 9;
    // Rounds up: 40 words at 5 per line take 8 visual lines.
    const int wordLines = (40 + wordsPerLine - 1) / wordsPerLine;
    EXPECT_EQ(delegate().visualLines(wordsRow), wordLines);
    for (int i = 0; i < 40; ++i) {
        // A word's first and last letters share a visual line, so no word is cut.
        EXPECT_EQ(delegate().visualLineOf(wordsRow, 9 * i), i / wordsPerLine) << i;
        EXPECT_EQ(delegate().visualLineOf(wordsRow, 9 * i + 7), i / wordsPerLine) << i;
    }
    // The token fills whole visual lines.
    const int tokenLines = static_cast<int>((token.size() + columns - 1) / columns);
    EXPECT_EQ(delegate().visualLines(tokenRow), tokenLines);
    // The break falls exactly after the last whole column.
    EXPECT_EQ(delegate().visualLineOf(tokenRow, columns - 1), 0);
    EXPECT_EQ(delegate().visualLineOf(tokenRow, columns), 1);

    // Other scripts wrap too, between their words.
    const int greekLines = delegate().visualLines(greekRow);
    EXPECT_GT(greekLines, 1);
    const QString greekText = panel.model().plainText(greekRow);
    // For each space-separated word, its first character and the one before the next space (or the
    // text's end) must share a visual line.
    for (qsizetype start = 0; start < greekText.size();) {
        qsizetype end = greekText.indexOf(QLatin1Char(' '), start);
        end = end < 0 ? greekText.size() : end;
        EXPECT_EQ(delegate().visualLineOf(greekRow, start),
                  delegate().visualLineOf(greekRow, end - 1))
            << start;
        start = end + 1;
    }

    // Each row is as tall as its visual lines, each of them drawn, nothing past the width.
    const QImage image = view().viewport()->grab().toImage();
    // Pixels from textRight on must stay background, so nothing is drawn past the wrap width.
    const int textRight = LogLineDelegate::leadingPadding + delegate().textWidth() + 2;
    for (const auto& [row, lines] :
         {std::pair{wordsRow, wordLines}, {tokenRow, tokenLines}, {greekRow, greekLines}}) {
        const QRect rect = rowRect(row);
        // Each row is expected to be exactly its visual lines plus one pixel tall.
        EXPECT_EQ(rect.height(), lines * lineHeight() + 1) << row;
        // The row must lie inside the viewport for the grab to show all of it.
        ASSERT_LE(rect.bottom(), view().viewport()->height()) << row;
        for (int line = 0; line < lines; ++line) {
            EXPECT_TRUE(
                drawnIn(image, QRect(0, rect.top() + line * lineHeight(), textRight, lineHeight())))
                << row << " " << line;
        }
        EXPECT_FALSE(drawnIn(image, QRect(textRight, rect.top(),
                                          view().viewport()->width() - textRight, rect.height())))
            << row;
    }
}

TEST_F(LogWrapTest, CopyingAWrappedLineGivesTheLineAsItArrived)
{
    show(400);
    start("printf '%s\\n' '" + words().toUtf8() + "'\n");
    ASSERT_TRUE(showsLines(2));
    // More than two visual lines, so the copy crosses wrap points.
    ASSERT_GT(delegate().visualLines(1), 2);
    view().setFocus();
    view().selectionModel()->select(panel.model().index(1), QItemSelectionModel::ClearAndSelect);
    // Cleared first, so older clipboard text cannot make the check pass.
    QApplication::clipboard()->clear();
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
    // The clipboard gets the logical line, with no breaks where it wraps.
    EXPECT_EQ(QApplication::clipboard()->text(), words());
}

TEST_F(LogWrapTest, ResizingWrapsTheLinesAgainAndKeepsTheTopLineInPlace)
{
    show(700);
    start("seq -f 'before %g' 1 100\nprintf '%s\\n' '" + words().toUtf8()
          + "'\nseq -f 'after %g' 1 100\n");
    // 202 lines: the start line, 100 "before" lines, the words and 100 "after" lines. The words
    // line is row 101.
    ASSERT_TRUE(showsLines(202));
    const int row = 101;
    ASSERT_EQ(panel.model().plainText(row), words());
    // Following is off, so new output cannot scroll the view while the top row is checked.
    panel.setFollowsOutput(false);
    view().scrollTo(panel.model().index(row), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(rowRect(row).top(), 0);
    const int wide = delegate().visualLines(row);

    panel.resize(350, 420);
    // Waits for the layout to narrow the view before the wrap counts are read.
    ASSERT_TRUE(waitUntil([&] { return view().width() < 350; }));
    const int narrow = delegate().visualLines(row);
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(rowRect(row).height(), narrow * lineHeight() + 1);
    // After rewrapping, the same row still starts at the viewport's top.
    EXPECT_EQ(rowRect(row).top(), 0);
    EXPECT_EQ(view().horizontalScrollBar()->maximum(), 0);

    panel.resize(700, 420);
    ASSERT_TRUE(waitUntil([&] { return view().width() > 600; }));
    // Widening back restores the first wrap exactly.
    EXPECT_EQ(delegate().visualLines(row), wide);
    EXPECT_EQ(rowRect(row).height(), wide * lineHeight() + 1);
    EXPECT_EQ(rowRect(row).top(), 0);
}

TEST_F(LogWrapTest, FollowingShowsTheLastVisualLineOfAWrappedLastLine)
{
    show(400);
    // 300 lines end in the words line. After go1, 300 more lines end in the token, so both batches
    // end in a wrapped line.
    start("seq -f 'line %g' 1 300\nprintf '%s\\n' '" + words().toUtf8()
          + "'\nuntil [ -e go1 ]; do sleep 0.02; done\nseq -f 'more %g' 1 300\nprintf '%s\\n' '"
          + token.toUtf8() + "'\n");
    ASSERT_TRUE(panel.followsOutput());
    const QScrollBar& bar = *view().verticalScrollBar();
    // The last row's bottom must be the viewport's last pixel, so its final visual line is shown,
    // not just its first.
    const auto lastShown = [&] {
        const int last = panel.model().rowCount() - 1;
        EXPECT_GT(delegate().visualLines(last), 2);
        EXPECT_EQ(bar.value(), bar.maximum());
        EXPECT_EQ(rowRect(last).bottom(), view().viewport()->height() - 1);
    };
    // 302 lines: the start line, 300 numbered lines and the words.
    ASSERT_TRUE(showsLines(302));
    lastShown();
    releaseStep(environment.root(), 1);
    // 603 lines: the 302 before, 300 "more" lines and the token.
    ASSERT_TRUE(showsLines(603));
    lastShown();
}

// Lines of one, three and four visual lines in turn: 2000, then 600 more when asked, which
// trims the oldest lines.
QByteArray linesOfMixedHeights()
{
    // The first 80 and 160 characters of the words, which follow "line $i " on the longer kinds of
    // line.
    const QByteArray some = QString(words()).left(80).toUtf8();
    const QByteArray more = QString(words()).left(160).toUtf8();
    const QByteArray loop = "  case $((i % 3)) in\n"
                            "    0) echo \"line $i\";;\n"
                            "    1) echo \"line $i "
                            + some
                            + "\";;\n"
                              "    2) echo \"line $i "
                            + more
                            + "\";;\n"
                              "  esac\n"
                              "  i=$((i + 1))\n"
                              "done\n";
    // i carries across both loops: 1 to 2000, then after go1 from 2001 to 2600.
    return "i=1\nwhile [ $i -le 2000 ]; do\n" + loop
           + "until [ -e go1 ]; do sleep 0.02; done\nwhile [ $i -le 2600 ]; do\n" + loop;
}

TEST_F(LogWrapTest, TheLinesInViewStayPutWhileOldWrappedLinesLeave)
{
    show(400);
    // Following is turned off before output starts, so the view never tracks the end.
    panel.setFollowsOutput(false);
    start(linesOfMixedHeights());
    ASSERT_TRUE(showsLines(2001));
    const QString shown = QStringLiteral("line 1700 ");
    const int row = rowStartingWith(shown);
    ASSERT_GE(row, 0);
    ASSERT_GT(delegate().visualLines(row), 2);
    // The view starts on the row's second visual line.
    view().scrollTo(panel.model().index(row), QAbstractItemView::PositionAtTop);
    // Scrolling one more line height puts the row's first visual line just above the viewport.
    view().verticalScrollBar()->setValue(view().verticalScrollBar()->value() + lineHeight());
    ASSERT_EQ(rowRect(row).top(), -lineHeight());

    releaseStep(environment.root(), 1);
    // Waits for the last line and for the model to catch up, so the trimming is finished.
    ASSERT_TRUE(waitForOutput([&] {
        return !process->lines().isEmpty()
               && process->lines().constLast().text.startsWith(QStringLiteral("line 2600"))
               && panel.model().rowCount() == process->lines().size();
    }));
    // A first id above 0 shows the oldest lines left the log.
    ASSERT_GT(process->lines().constFirst().id, 0); // lines were trimmed
    const int after = rowStartingWith(shown);
    ASSERT_GE(after, 0);
    // The row index drops by the number of trimmed rows.
    EXPECT_LT(after, row);
    // Its position on screen does not change: still one line above the top.
    EXPECT_EQ(rowRect(after).top(), -lineHeight());
}

TEST_F(LogWrapTest, ASearchMatchOnTheThirdVisualLineOfATallLineIsBroughtIntoView)
{
    show(400);
    // Words of five letters, "zqxjk" the first on the third visual line, in a line far taller than
    // the log.
    const int wordsPerLine = (columnsPerLine() + 1) / 6;
    QStringList tall;
    for (int i = 0; i < 400; ++i) {
        tall.append(i == 2 * wordsPerLine ? QStringLiteral("zqxjk")
                                          : QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    writeFile(environment.root() + QStringLiteral("/tall.txt"), tall.join(u' ').toUtf8() + "\n");
    // 402 lines: the start line, 200 lines, the tall line at row 201, then 200 more.
    start("seq -f 'line %g' 1 200\ncat tall.txt\nseq -f 'line %g' 201 400\n");
    ASSERT_TRUE(showsLines(402));
    const int row = 201;
    // Tall enough that centring the whole row would leave its third visual line above the view.
    ASSERT_GT(rowRect(row).height(), view().viewport()->height() + 6 * lineHeight());

    panel.findAction().trigger();
    QTest::keyClicks(panel.findChild<QLineEdit*>(QStringLiteral("logSearchField")),
                     QStringLiteral("zqxjk"));
    const std::optional<LogSearch::Match> match = panel.findChild<LogSearch*>()->current();
    ASSERT_TRUE(match.has_value());
    ASSERT_EQ(panel.model().row(match->lineID), row);
    ASSERT_EQ(delegate().visualLineOf(row, match->start), 2);

    // The third visual line's top, in viewport coordinates; searching must have scrolled it fully
    // into view.
    const int top = rowRect(row).top() + 2 * lineHeight();
    EXPECT_GE(top, 0);
    EXPECT_LE(top + lineHeight(), view().viewport()->height());
    // The match is marked there.
    const QImage image = view().viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    int marked = 0;
    // Starts at 0 when the line's top is above the viewport, and counts pixels of the
    // current-match colour across that line's width.
    for (int y = std::max(top, 0); y < top + lineHeight(); ++y) {
        for (int x = 0; x < view().viewport()->width(); ++x) {
            if (image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio))
                == delegate().colors().currentMatch.rgb())
                ++marked;
        }
    }
    EXPECT_GT(marked, 0);
}

} // namespace
