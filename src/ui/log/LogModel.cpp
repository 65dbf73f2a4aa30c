/*
 * Mirrors an AppProcess's line list as one list-model row per line, keyed by line id: m_firstID is
 * the id on row 0, so row r shows id m_firstID + r. A change to the log only sets a flag and
 * starts a single-shot timer. update then removes rows from the front and appends rows at the end
 * until the rows match the log. Each row holds an optional cache of its parsed, cut line, filled
 * lazily by styledLine, while the LogLine itself is looked up by id.
 */
#include "ui/log/LogModel.h"

#include "core/AppProcess.h"
#include "ui/log/ANSIText.h"

#include <algorithm>

namespace {

// Returned by reference for rows with nothing to draw, so it has to outlive every caller.
const StyledLine noLine;

// An empty styled text means the line has none, and the plain text is parsed and drawn instead.
const QString& drawnText(const LogLine& line)
{
    return line.styledText.isEmpty() ? line.text : line.styledText;
}

// Keeps the first shownColumns of a very long line and marks the cut, so drawing it stays cheap.
void cut(StyledLine& line)
{
    const qsizetype keep = LogModel::shownColumns;
    if (line.text.size() <= keep)
        return;
    line.text.truncate(keep);
    line.text.append(QChar(0x2026));
    // Truncating keeps the room that a parsed line was built in, as long as the whole line, for
    // as long as the row stays cached.
    line.text.squeeze();
    // Runs are taken to be in order of start: the first that begins at or past the cut ends the
    // loop, and the ones before it are clipped. With keep 4000, a run at 3990 of length 30 becomes
    // length 10.
    qsizetype kept = 0;
    for (StyledRun& run : line.runs) {
        if (run.start >= keep)
            break;
        run.length = std::min(run.length, keep - run.start);
        ++kept;
    }
    line.runs.resize(kept);
    // The mark after the cut takes the last kept run's style; with no runs left it stays unstyled.
    if (!line.runs.isEmpty())
        line.runs.back().length += 1;
}

} // namespace

LogModel::LogModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Single-shot and never restarted while it runs, so a burst of changes is taken in at most one
    // interval after its first change.
    m_timer.setSingleShot(true);
    m_timer.setInterval(updateInterval);
    connect(&m_timer, &QTimer::timeout, this, &LogModel::update);
}

LogModel::~LogModel() = default;

void LogModel::setProcess(AppProcess* process)
{
    if (process == m_process)
        return;
    // The old log's signal must stop reaching this model before it follows another one.
    disconnect(m_connection);
    m_process = process;
    if (process)
        m_connection = connect(process, &AppProcess::linesChanged, this, &LogModel::noteChange);
    // A new log shares no ids with the old rows, so the model resets instead of patching them.
    reload();
}

void LogModel::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    // Changes noted while not live are taken in now, in one update.
    if (live && m_changed)
        update();
}

void LogModel::noteChange()
{
    m_changed = true;
    // While not live only the flag is kept, and setLive catches up.
    if (m_live && !m_timer.isActive())
        m_timer.start();
}

void LogModel::reload()
{
    beginResetModel();
    // A pending update would only redo what the reset does.
    m_timer.stop();
    m_changed = false;
    m_rows.clear();
    m_firstID = 0;
    if (m_process && !m_process->lines().isEmpty()) {
        const QList<LogLine>& lines = m_process->lines();
        m_firstID = lines.constFirst().id;
        // Rows start as empty caches; nothing is parsed until styledLine asks for it.
        m_rows.resize(static_cast<size_t>(lines.size()));
    }
    endResetModel();
}

void LogModel::update()
{
    m_timer.stop();
    m_changed = false;
    static const QList<LogLine> none;
    const QList<LogLine>& lines = m_process ? m_process->lines() : none;
    const auto count = static_cast<qint64>(m_rows.size());
    // Rows of lines the log no longer holds (trimmed, or all of them after a clear) leave from
    // the front; ids only grow, so they are the rows before the log's first id.
    const qint64 gone =
        lines.isEmpty() ? count : std::clamp<qint64>(lines.constFirst().id - m_firstID, 0, count);
    // With rows for ids 10..14 and a log that now holds 12..20, gone is 2: rows 0 and 1 go,
    // m_firstID becomes 12, and three rows remain.
    if (gone > 0) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(gone - 1));
        m_rows.erase(m_rows.begin(), m_rows.begin() + gone);
        m_firstID += gone;
        endRemoveRows();
    }
    if (lines.isEmpty())
        return;
    // Once every row has gone, the rows restart at the log's first id.
    if (m_rows.empty())
        m_firstID = lines.constFirst().id;
    const qint64 lastShown = m_firstID + static_cast<qint64>(m_rows.size()) - 1;
    // Continuing the example, lastShown is 14 and added is 6, so rows 3..8 are inserted for ids
    // 15..20.
    const qint64 added = lines.constLast().id - lastShown;
    if (added <= 0)
        return;
    const auto first = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(added) - 1);
    m_rows.resize(m_rows.size() + static_cast<size_t>(added));
    endInsertRows();
}

int LogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant LogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Both roles give the text without colours, as it is copied.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return plainText(index.row());
    return {};
}

Qt::ItemFlags LogModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

std::optional<int> LogModel::row(qint64 lineID) const
{
    const qint64 row = lineID - m_firstID;
    if (row < 0 || row >= static_cast<qint64>(m_rows.size()))
        return std::nullopt;
    return static_cast<int>(row);
}

const LogLine* LogModel::line(int row) const
{
    if (!m_process || row < 0)
        return nullptr;
    const QList<LogLine>& lines = m_process->lines();
    if (lines.isEmpty())
        return nullptr;
    // Between a change of the log and the next update the rows lag behind it: find by id.
    const qint64 position = m_firstID + row - lines.constFirst().id;
    if (position < 0 || position >= lines.size())
        return nullptr;
    return &lines.at(position);
}

LogLine::Source LogModel::source(int row) const
{
    const LogLine* found = line(row);
    // A row whose line is gone is treated as standard output.
    return found ? found->source : LogLine::Source::standardOutput;
}

const StyledLine& LogModel::styledLine(int row) const
{
    if (row < 0 || row >= rowCount())
        return noLine;
    std::optional<StyledLine>& cached = m_rows[static_cast<size_t>(row)];
    // Parsed once per row. The cache lives until the row is removed or the model resets, so a line
    // that has left the log can still be drawn from it.
    if (!cached) {
        const LogLine* found = line(row);
        if (!found)
            return noLine;
        cached = ANSIText::parse(drawnText(*found));
        cut(*cached);
    }
    return *cached;
}

QString LogModel::plainText(int row) const
{
    if (const LogLine* found = line(row))
        return found->text;
    // Once the line has left the log, only the cached drawn text is left. It is cut, and it is
    // empty if the row was never drawn.
    return styledLine(row).text;
}
