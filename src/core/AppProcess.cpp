#include "core/AppProcess.h"

#include "core/ProcessRunner.h"

#include <QTimer>

#include <algorithm>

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
    ++m_nextLineID;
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
    const qint64 skipped = makeRoom(added);
    // The queue let go of `unseen` lines already; the rest of the skipped ones are never decoded.
    qint64 toSkip = skipped - output.unseen;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 id = m_nextLineID + skipped;
    for (const OutputQueue::Entry& entry : output.entries) {
        const qsizetype size = entry.batch.size();
        if (toSkip >= size) {
            toSkip -= size;
            continue;
        }
        for (qsizetype i = toSkip; i < size; ++i) {
            OutputBatch::Decoded line = entry.batch.decoded(i);
            m_lines.append(
                LogLine{id++, now, entry.source, std::move(line.text), std::move(line.styledText)});
        }
        toSkip = 0;
    }
    m_nextLineID += added;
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
    const qint64 dropped = total - finalSize - skipped;
    if (dropped > 0)
        m_lines.remove(0, dropped);
    return skipped;
}

void AppProcess::clearLines()
{
    takePendingOutput();
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    Q_EMIT linesChanged();
}
