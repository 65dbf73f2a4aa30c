/*
 * Checks that ANSIText::parse turns one line of terminal output into the text it shows plus a list
 * of styled runs. Small helpers build the expected TerminalStyle values by applying a list of
 * changes to a default style, and esc maps '^' to ESC so the cases stay readable. A table of cases
 * runs through parse and is compared on both text and runs. A second test checks that a line
 * needing no changes keeps sharing its string with the input.
 */
#include "ui/log/ANSIText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Change = std::function<void(TerminalStyle&)>;

// Starts from a default-constructed style and applies each change in order, so style({bold,
// fg(1)}) is bold with indexed colour 1 and every other field left at its default.
TerminalStyle style(std::initializer_list<Change> changes)
{
    TerminalStyle result;
    for (const Change& change : changes)
        change(result);
    return result;
}

Change fg(int index)
{
    return [index](TerminalStyle& s) {
        // The cast narrows to quint8, so expected indices must stay within 0 to 255, as every case
        // here does.
        s.foreground = TerminalColor::indexed(static_cast<quint8>(index));
    };
}
Change bg(int index)
{
    return [index](TerminalStyle& s) {
        s.background = TerminalColor::indexed(static_cast<quint8>(index));
    };
}
Change rgb(int red, int green, int blue)
{
    return [=](TerminalStyle& s) { s.foreground = TerminalColor::fromRGB(red, green, blue); };
}
const Change bold = [](TerminalStyle& s) { s.bold = true; };
const Change dim = [](TerminalStyle& s) { s.dim = true; };
const Change italic = [](TerminalStyle& s) { s.italic = true; };
const Change underline = [](TerminalStyle& s) { s.underline = true; };
const Change inverse = [](TerminalStyle& s) { s.inverse = true; };
// The default style. A line that never leaves it expects an empty run list rather than one plain
// run, as in "plain text" and "codes we do not draw". Plain runs appear only after some other
// style has been used.
const TerminalStyle plain;

QString esc(const char* text)
{
    // Every '^' becomes ESC, so a case can never contain a literal '^'. Expected text goes through
    // the same mapping.
    return QString::fromUtf8(text).replace(QLatin1Char('^'), QChar(27));
}

} // namespace

TEST(ANSIText, ParsesLinesIntoStyledRuns)
{
    struct Case
    {
        const char* what;
        const char* input; // ^ stands for ESC
        const char* text;
        // Each run is start, length and style, counted in UTF-16 units of the parsed text. In the
        // second case " plain" starts at 3 and is 6 long, and the emoji in the last case takes 2
        // units.
        QList<StyledRun> runs;
    };
    // Tabs expand to the next multiple of eight columns: in "ab\tc" the tab becomes six spaces, so
    // the red run covers 2 + 6 + 1 = 9 units. Out-of-range colours, non-SGR sequences and
    // sequences cut off at the end leave the text without runs.
    const Case cases[] = {
        {"plain text", "hello", "hello", {}},
        {"a colour and its reset",
         "^[31mred^[0m plain",
         "red plain",
         {{0, 3, style({fg(1)})}, {3, 6, plain}}},
        {"bold and colour together", "^[1;32mok", "ok", {{0, 2, style({bold, fg(2)})}}},
        {"bright colour", "^[91mx", "x", {{0, 1, style({fg(9)})}}},
        {"background and bright background",
         "^[44ma^[103mb",
         "ab",
         {{0, 1, style({bg(4)})}, {1, 1, style({bg(11)})}}},
        {"256 colours",
         "^[38;5;208ma^[48;5;17mb",
         "ab",
         {{0, 1, style({fg(208)})}, {1, 1, style({fg(208), bg(17)})}}},
        {"true colour", "^[38;2;255;128;0mx", "x", {{0, 1, style({rgb(255, 128, 0)})}}},
        {"true colour, colons and colour space",
         "^[38:2::255:128:0mx",
         "x",
         {{0, 1, style({rgb(255, 128, 0)})}}},
        {"true colour, colons without colour space",
         "^[38:2:255:128:0mx",
         "x",
         {{0, 1, style({rgb(255, 128, 0)})}}},
        {"256 colours with colons", "^[38:5:208mx", "x", {{0, 1, style({fg(208)})}}},
        {"dim italic underline inverse",
         "^[2;3;4;7mx",
         "x",
         {{0, 1, style({dim, italic, underline, inverse})}}},
        {"partial resets",
         "^[1;31ma^[22mb^[39mc",
         "abc",
         {{0, 1, style({bold, fg(1)})}, {1, 1, style({fg(1)})}, {2, 1, plain}}},
        {"empty parameters reset", "^[1ma^[mb", "ab", {{0, 1, style({bold})}, {1, 1, plain}}},
        {"an empty first parameter", "^[;1mx", "x", {{0, 1, style({bold})}}},
        {"codes we do not draw", "^[5;9;53mx", "x", {}},
        {"an index beyond 255", "^[38;5;300mx", "x", {}},
        {"a component beyond 255", "^[38;2;1;2;256mx", "x", {}},
        {"underline colour arguments are not codes",
         "^[58;5;1;4mx",
         "x",
         {{0, 1, style({underline})}}},
        {"underline colour in RGB", "^[58;2;1;2;3mx", "x", {}},
        {"underline on and off with colons",
         "^[4:3ma^[4:0mb",
         "ab",
         {{0, 1, style({underline})}, {1, 1, plain}}},
        {"huge numbers", "^[99999999999999mx", "x", {}},
        {"cursor and erase sequences", "^[2Kx^[1;1Hy^[?25l", "xy", {}},
        {"window title",
         "a^]0;title\x07"
         "b",
         "ab",
         {}},
        {"hyperlink ended by ESC backslash", "a^]8;;http://x^\\link^]8;;^\\b", "alinkb", {}},
        {"two-character escape", "^7x^(By", "xBy", {}},
        {"cut-off colour at the end", "abc^[31", "abc", {}},
        {"cut-off hyperlink at the end", "abc^]8;;http", "abc", {}},
        {"lone ESC at the end", "abc^", "abc", {}},
        {"the rest of a sequence cut off before the line", "1;31mtext", "1;31mtext", {}},
        {"a letter inside the parameters ends the sequence", "^[31;xmtext", "mtext", {}},
        {"a style that changes nothing merges", "^[31ma^[31mb", "ab", {{0, 2, style({fg(1)})}}},
        {"only sequences", "^[31m^[0m", "", {}},
        {"tabs to the next stop", "a\tb", "a       b", {}},
        {"tabs inside a run", "^[31mab\tc", "ab      c", {{0, 9, style({fg(1)})}}},
        {"control characters",
         "a\bb\x07"
         "c\x7f",
         "abc",
         {}},
        {"characters outside the basic plane",
         "^[32m\xf0\x9f\x98\x80^[0m!",
         "\xf0\x9f\x98\x80!",
         {{0, 2, style({fg(2)})}, {2, 1, plain}}},
    };
    for (const Case& c : cases) {
        // Input and expected text both pass through esc, and each case's description is printed
        // with any failure.
        const StyledLine line = ANSIText::parse(esc(c.input));
        EXPECT_EQ(line.text, esc(c.text)) << c.what;
        EXPECT_EQ(line.runs, c.runs) << c.what;
    }
}

TEST(ANSIText, APlainLineSharesItsText)
{
    const QString text = QString::fromLatin1("nothing to clean here");
    const StyledLine line = ANSIText::parse(text);
    // Sharing is checked rather than equality: a line with nothing to strip or expand must reuse
    // the input's string data instead of building a copy.
    EXPECT_TRUE(line.text.isSharedWith(text));
}
