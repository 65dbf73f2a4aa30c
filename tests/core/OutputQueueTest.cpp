#include "core/OutputQueue.h"
#include "core/AppProcess.h"
#include "core/OutputLineSplitter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr auto out = LogLine::Source::standardOutput;
constexpr auto err = LogLine::Source::standardError;
// More than any of the batches below take.
constexpr qint64 plentyOfBytes = qint64{1} << 30;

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
    OutputQueue queue(100, plentyOfBytes);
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
        OutputQueue queue(4, plentyOfBytes);
        for (const auto& lines : c.batches)
            static_cast<void>(queue.push(out, batchOf(lines)));
        const OutputQueue::Taken taken = queue.take();
        EXPECT_EQ(taken.unseen, c.unseen) << c.what;
        EXPECT_EQ(describe(taken), c.kept) << c.what;
    }
}

TEST(OutputQueue, LetsGoOfBatchesBehindTheByteBoundOfNewerOnes)
{
    // Batches of one line of 100,000 bytes each, under a bound of two and a half of them: a batch
    // goes once the newer ones alone hold the bound.
    const QByteArray line(100000, 'x');
    const auto bigBatch = [&line](char mark) {
        const QByteArray bytes = mark + line + '\n';
        OutputLineSplitter splitter;
        return splitter.feed(bytes.constData(), bytes.size());
    };
    const qint64 bound = bigBatch('a').memorySize() * 5 / 2;
    OutputQueue queue(100, bound);
    for (const char mark : {'1', '2', '3', '4', '5', '6'})
        static_cast<void>(queue.push(out, bigBatch(mark)));
    const OutputQueue::Taken taken = queue.take();
    EXPECT_EQ(taken.unseen, 3);
    QString marks;
    for (const OutputQueue::Entry& entry : taken.entries)
        marks += entry.batch.text(0).front();
    EXPECT_EQ(marks, QStringLiteral("456"));

    // A single batch larger than the bound still waits whole.
    OutputQueue tight(100, 1000);
    static_cast<void>(tight.push(out, bigBatch('7')));
    EXPECT_EQ(tight.take().entries.size(), 1u);
}

TEST(OutputQueue, ShortReadsOfOrdinaryLinesMeetOnlyTheLineBound)
{
    // An app that writes its lines of 200 bytes one at a time while the main thread looks away:
    // each read hands over one line, from a reader's buffer with room for far more, and the
    // queue keeps the newest lines a log can show, as many as without a byte bound.
    const QByteArray line = QByteArray(199, 'x') + '\n';
    OutputLineSplitter splitter;
    OutputQueue queue(AppProcess::maximumLines, AppProcess::maximumWaitingBytes);
    for (int i = 0; i < 3000; ++i) {
        std::memcpy(splitter.space(16384), line.constData(), static_cast<size_t>(line.size()));
        static_cast<void>(queue.push(out, splitter.commit(line.size())));
    }
    const OutputQueue::Taken taken = queue.take();
    EXPECT_EQ(taken.unseen, 3000 - AppProcess::maximumLines);
    EXPECT_EQ(static_cast<qsizetype>(taken.entries.size()), AppProcess::maximumLines);
}
