#include "ui/log/LineBreaks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Where each position of `text` is drawn when every character takes one column.
std::vector<qreal> columns(const QString& text)
{
    std::vector<qreal> x(static_cast<size_t>(text.size()) + 1, 0);
    for (size_t i = 1; i < x.size(); ++i)
        x[i] = static_cast<qreal>(i);
    return x;
}

TEST(LineBreaks, BreakBetweenWordsAndInsideAWordOnlyWhenItIsWiderThanTheLine)
{
    struct Case
    {
        const char* what;
        QString text;
        qreal width;
        QList<qsizetype> breaks;
    };
    const Case cases[] = {
        {"a line that fits", QStringLiteral("alpha beta"), 10, {}},
        {"an empty line", QString(), 4, {}},
        {"the next word starts the next line", QStringLiteral("alpha beta gamma"), 12, {11}},
        {"as many words as fit on each line", QStringLiteral("aa bb cc dd ee"), 5, {6, 12}},
        {"a word wider than the line breaks where the line ends",
         QStringLiteral("abcdefghij"),
         4,
         {4, 8}},
        {"a long word after a short one starts on its own line",
         QStringLiteral("ab cdefghijkl"),
         4,
         {3, 7, 11}},
        {"spaces at the end of a line hang past its edge", QStringLiteral("abcd    efgh"), 4, {8}},
        {"spaces at the end of the text never wrap", QStringLiteral("abcd      "), 4, {}},
        {"an indented frame keeps its indent with its first word",
         QStringLiteral("    at com.example.Foo.bar(Foo.java:12)"),
         20,
         {7, 27}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineBreaks::find(c.text, columns(c.text), c.width), c.breaks) << c.what;
    }
}

TEST(LineBreaks, WideCharactersAndSurrogatePairsStayWhole)
{
    // "ab", a two-column emoji in two UTF-16 units (no line starts between them), "cd".
    const QString emoji = QStringLiteral("ab") + QString::fromUtf8("\xf0\x9f\x98\x80") + "cd";
    const std::vector<qreal> emojiX{0, 1, 2, -1, 4, 5, 6};
    EXPECT_EQ(LineBreaks::find(emoji, emojiX, 3), (QList<qsizetype>{2, 5}));
    // A character wider than the whole line still gets a line of its own.
    const QString wide = QStringLiteral("a") + QString::fromUtf8("\xf0\x9f\x98\x80") + "b";
    const std::vector<qreal> wideX{0, 1, -1, 3, 4};
    EXPECT_EQ(LineBreaks::find(wide, wideX, 1), (QList<qsizetype>{1, 3}));
}

} // namespace
