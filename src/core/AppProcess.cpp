#include "core/AppProcess.h"

#include "core/ProcessRunner.h"

#include <QTimer>

#include <algorithm>
#include <vector>

#include <malloc.h>

AppProcess::AppProcess(QString appID, QObject* parent)
    : QObject(parent)
    , m_appID(std::move(appID))
{}

AppProcess::~AppProcess() = default;

void AppProcess::setStatus(Status status)
{
    if (status == m_status)
        return;
    const bool wasActive = m_status.isActive();
    m_status = status;
    Q_EMIT statusChanged(m_status);
    if (wasActive != m_status.isActive())
        Q_EMIT activityChanged(m_status.isActive());
}

void AppProcess::append(LogLine::Source source, const QString& text)
{
    takePendingOutput();
    makeRoom(1); // a single line always stays
    m_lines.append(LogLine{m_nextLineID, QDateTime::currentDateTimeUtc(), source, text, {}});
    m_textBytes += textBytes(m_lines.constLast());
    ++m_nextLineID;
    keepWithinBytes();
    Q_EMIT linesChanged();
}

void AppProcess::attachOutput(std::shared_ptr<OutputQueue> queue)
{
    takePendingOutput();
    m_output = std::move(queue);
}

void AppProcess::outputArrived(const std::shared_ptr<OutputQueue>& queue)
{
    const std::chrono::milliseconds wait = queue->untilNextTake(outputInterval);
    if (wait > std::chrono::milliseconds::zero()) {
        // A flood: what piles up meanwhile comes in one step, and the lines that step pushes out
        // of the log are never decoded.
        QTimer::singleShot(wait, this, [this, queue] { appendOutput(queue->take()); });
        return;
    }
    appendOutput(queue->take());
}

void AppProcess::takePendingOutput()
{
    if (m_output)
        appendOutput(m_output->take());
}

void AppProcess::appendOutput(OutputQueue::Taken output)
{
    qint64 added = output.unseen;
    for (const OutputQueue::Entry& entry : output.entries)
        added += entry.batch.size();
    if (added == 0)
        return;
    qint64 skipped = makeRoom(added);
    if (output.unseen > skipped) {
        // The queue let go of lines for their bytes that the line cap would have kept: the older
        // lines go too, so that the ids of the log stay without a gap.
        dropFront(m_lines.size());
        skipped = output.unseen;
    }
    // Decoded newest first, and only until they alone pass the byte cap: every older line would
    // be dropped at once, so it is never decoded. The rest of the skipped lines are never decoded
    // either (the queue let go of `unseen` lines already).
    const qint64 toSkip = skipped - output.unseen;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<LogLine> newestFirst;
    qint64 freshBytes = 0;
    qint64 id = m_nextLineID + added;
    qint64 older = added - output.unseen; // lines in the entries before the one being decoded
    for (auto entry = output.entries.rbegin();
         entry != output.entries.rend() && freshBytes <= maximumBytes; ++entry) {
        const qsizetype size = entry->batch.size();
        older -= size;
        const qsizetype first = std::max<qint64>(0, toSkip - older);
        for (qsizetype i = size - 1; i >= first && freshBytes <= maximumBytes; --i) {
            OutputBatch::Decoded line = entry->batch.decoded(i);
            newestFirst.push_back(LogLine{--id, now, entry->source, std::move(line.text),
                                          std::move(line.styledText)});
            freshBytes += textBytes(newestFirst.back());
        }
    }
    for (auto line = newestFirst.rbegin(); line != newestFirst.rend(); ++line)
        m_lines.append(std::move(*line));
    m_textBytes += freshBytes;
    m_nextLineID += added;
    keepWithinBytes();
    Q_EMIT linesChanged();
}

qint64 AppProcess::makeRoom(qint64 added)
{
    // The same lines as appending one at a time, where every 2201st line cuts the log back to
    // the newest 2000: only the lines that would survive are ever built.
    const qint64 total = m_lines.size() + added;
    const qint64 finalSize =
        total <= maximumLines
            ? total
            : keptLines + (total - maximumLines - 1) % (maximumLines + 1 - keptLines);
    const qint64 skipped = std::max<qint64>(0, added - finalSize);
    dropFront(total - finalSize - skipped);
    return skipped;
}

void AppProcess::dropFront(qsizetype end)
{
    if (end <= 0)
        return;
    for (qsizetype i = 0; i < end; ++i)
        m_textBytes -= textBytes(m_lines.at(i));
    m_lines.remove(0, end);
}

void AppProcess::keepWithinBytes()
{
    if (m_textBytes <= maximumBytes)
        return;
    qint64 left = m_textBytes;
    qsizetype end = 0;
    while (left > keptBytes && end + 1 < m_lines.size())
        left -= textBytes(m_lines.at(end++));
    dropFront(end);
}

qint64 AppProcess::textBytes(const LogLine& line)
{
    // What the strings hold, not only what they show: a line decoded with room to spare keeps it.
    return (line.text.capacity() + line.styledText.capacity()) * qint64{sizeof(QChar)};
}

void AppProcess::clearLines()
{
    takePendingOutput();
    if (m_lines.isEmpty())
        return;
    // Emptied, a list keeps its capacity: a new one lets go of it.
    m_lines = QList<LogLine>();
    m_textBytes = 0;
    // Freed, the texts and the output buffers they were read into stay with the allocator: in
    // the middle of the main heap, and in the arenas of the readers' threads, which outlive the
    // threads. Trimming hands their free pages back to the system.
    ::malloc_trim(0);
    Q_EMIT linesChanged();
}
