#include "core/OutputQueue.h"
#include "core/OutputLineSplitter.h"

#include <gtest/gtest.h>

namespace {

constexpr auto out = LogLine::Source::standardOutput;
constexpr auto err = LogLine::Source::standardError;

OutputBatch batchOf(const std::vector<const char*>& lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + '\n';
    OutputLineSplitter splitter;
    return splitter.feed(bytes.constData(), bytes.size());
}

// Each entry as its source's letter and its lines.
QStringList describe(const OutputQueue::Taken& taken)
{
    QStringList result;
    for (const OutputQueue::Entry& entry : taken.entries)
        result.append((entry.source == out ? QStringLiteral("out:") : QStringLiteral("err:"))
                      + entry.batch.texts().join(QLatin1Char(',')));
    return result;
}

} // namespace

TEST(OutputQueue, AsksForOneDrainUntilTheMainThreadTakesEverything)
{
    OutputQueue queue(100);
    EXPECT_TRUE(queue.push(out, batchOf({"1", "2"})));
    EXPECT_FALSE(queue.push(err, batchOf({"e"})));
    EXPECT_FALSE(queue.push(out, batchOf({"3"})));
    const OutputQueue::Taken taken = queue.take();
    EXPECT_EQ(taken.unseen, 0);
    EXPECT_EQ(describe(taken), (QStringList{"out:1,2", "err:e", "out:3"}));

    EXPECT_TRUE(queue.take().entries.empty());
    EXPECT_TRUE(queue.push(out, batchOf({"4"})));
}

TEST(OutputQueue, LetsGoOnlyOfWholeBatchesThatCanNeverBeSeen)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<const char*>> batches;
        qint64 unseen;
        QStringList kept;
    };
    const Case cases[] = {
        {"up to four lines wait whole", {{"1", "2", "3"}, {"4"}}, 0, {"out:1,2,3", "out:4"}},
        {"a batch that straddles the last four stays whole",
         {{"1", "2", "3"}, {"4", "5"}},
         0,
         {"out:1,2,3", "out:4,5"}},
        {"batches behind four newer lines go",
         {{"1", "2"}, {"3", "4"}, {"5"}, {"6", "7", "8"}, {"9"}},
         5,
         {"out:6,7,8", "out:9"}},
        {"one batch longer than four lines stays",
         {{"1"}, {"2", "3", "4", "5", "6", "7"}},
         1,
         {"out:2,3,4,5,6,7"}},
    };
    for (const Case& c : cases) {
        OutputQueue queue(4);
        for (const auto& lines : c.batches)
            static_cast<void>(queue.push(out, batchOf(lines)));
        const OutputQueue::Taken taken = queue.take();
        EXPECT_EQ(taken.unseen, c.unseen) << c.what;
        EXPECT_EQ(describe(taken), c.kept) << c.what;
    }
}
