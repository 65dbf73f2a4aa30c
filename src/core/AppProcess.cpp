#include "core/AppProcess.h"

#include "core/OutputLineSplitter.h"
#include "core/ProcessRunner.h"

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
    appendBatch(source, QStringList{text});
}

void AppProcess::appendBatch(LogLine::Source source, QStringList texts)
{
    const qsizetype added = texts.size();
    if (added == 0)
        return;
    // The same lines as appending one at a time, where every 2201st line cuts the log back to
    // the newest 2000: only the lines that would survive are ever built.
    const qsizetype total = m_lines.size() + added;
    const qsizetype finalSize =
        total <= maximumLines
            ? total
            : keptLines + (total - maximumLines - 1) % (maximumLines + 1 - keptLines);
    const qsizetype skipped = std::max<qsizetype>(0, added - finalSize);
    const qsizetype dropped = total - finalSize - skipped;
    if (dropped > 0)
        m_lines.remove(0, dropped);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 id = m_nextLineID + skipped;
    for (qsizetype i = skipped; i < added; ++i) {
        LogLine line{id++, now, source, std::move(texts[i]), {}};
        // Only complete style sequences can still be in a line here; most lines have none.
        if (line.text.contains(QChar(0x1b))) {
            line.styledText = std::move(line.text);
            line.text = OutputLineSplitter::withoutEscapes(line.styledText);
        }
        m_lines.append(std::move(line));
    }
    m_nextLineID += added;
    Q_EMIT linesChanged();
}

void AppProcess::clearLines()
{
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    Q_EMIT linesChanged();
}
