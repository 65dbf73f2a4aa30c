#include "stack/OutputPattern.h"

#include <gtest/gtest.h>

TEST(OutputPattern, FindsThePiecesInOrderAnywhereIgnoringCase)
{
    const struct
    {
        const char* pattern;
        const char* line;
        bool matches;
    } cases[] = {
        {"ready in", "  VITE v5.0.0  ready in 312 ms", true},
        {"ready in", "✓ Ready in 2.3s", true},
        {"ready in * ms", "VITE ready in 312 ms", true},
        {"ready in * ms", "ready in 2.3s", false},
        {"listening*:8000", "INFO: Uvicorn listening on http://127.0.0.1:8000", true},
        {"listening*:8000", ":8000 listening", false},
        {"*", "anything", true},
        {"a**b", "a then b", true},
        {"compiled", "Compiling...", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutputPattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.line)),
                  c.matches)
            << c.pattern << " / " << c.line;
    }
}

// Pieces are looked for once each, after the one before: a line that almost matches everywhere
// is read through a bounded number of times, not once per way of splitting it.
TEST(OutputPattern, AHostileLineIsReadInLinearTime)
{
    const QString pattern =
        QString(20, QLatin1Char('*')).replace(QLatin1Char('*'), QStringLiteral("a*"))
        + QStringLiteral("b");
    const QString line(1 << 20, QLatin1Char('a'));
    EXPECT_FALSE(OutputPattern(pattern).matches(line));
}
