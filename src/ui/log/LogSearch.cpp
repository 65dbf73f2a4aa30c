/*
 * Keeps a list of matches sorted by line id and then by position. Rows are searched in row order,
 * and new rows only arrive at the end with larger ids, so appending keeps the order without
 * sorting. That order lets dropLines and matches find one line's matches by binary search. While a
 * text is set, the model's insert, removal and reset signals drive the updates; a new text or a
 * reset rebuilds from all rows.
 */
#include "ui/log/LogSearch.h"

#include "ui/log/LogModel.h"

#include <algorithm>

namespace {

// Comparator for std::lower_bound against a line id.
bool beforeLine(const LogSearch::Match& match, qint64 lineID)
{
    return match.lineID < lineID;
}

} // namespace

LogSearch::LogSearch(LogModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&model, &LogModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (m_text.isEmpty())
            return;
        searchRows(first, last);
        Q_EMIT changed();
    });
    connect(&model, &LogModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (m_text.isEmpty())
                    return;
                // Runs before the rows go, so lineID still maps them through the model's old first
                // id.
                dropLines(m_model.lineID(first), m_model.lineID(last));
                Q_EMIT changed();
            });
    connect(&model, &LogModel::modelReset, this, [this] {
        if (m_text.isEmpty())
            return;
        rebuild();
        Q_EMIT changed();
        Q_EMIT currentChanged();
    });
}

void LogSearch::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
    Q_EMIT changed();
    Q_EMIT currentChanged();
}

void LogSearch::rebuild()
{
    m_matches.clear();
    m_cappedLineIDs.clear();
    m_current.reset();
    if (m_text.isEmpty() || m_model.rowCount() == 0)
        return;
    searchRows(0, m_model.rowCount() - 1);
    if (!m_matches.isEmpty())
        m_current = count() - 1; // the newest: a log is read from its end
}

void LogSearch::searchRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        // Searches the drawn text, which styledLine cuts at shownColumns, so matches past the cut
        // are not found.
        const QString& text = m_model.styledLine(row).text;
        const qint64 lineID = m_model.lineID(row);
        qsizetype found = 0;
        // The text must not be empty, and every caller returns first when it is. The search
        // resumes after each match, so matches never overlap: "aa" in "aaaa" is found at 0 and 2.
        for (qsizetype from = text.indexOf(m_text, 0, Qt::CaseInsensitive); from >= 0;
             from = text.indexOf(m_text, from + m_text.size(), Qt::CaseInsensitive)) {
            // The limit counts only when one more match exists, so a line with exactly 100 matches
            // is not capped.
            if (found == maxMatchesPerLine) {
                m_cappedLineIDs.append(lineID);
                break;
            }
            m_matches.append({lineID, from, m_text.size()});
            ++found;
        }
    }
}

void LogSearch::dropLines(qint64 firstID, qint64 lastID)
{
    const auto begin = std::lower_bound(m_matches.begin(), m_matches.end(), firstID, beforeLine);
    const auto end = std::lower_bound(begin, m_matches.end(), lastID + 1, beforeLine);
    const auto from = begin - m_matches.begin();
    const auto removed = end - begin;
    m_matches.erase(begin, end);
    m_cappedLineIDs.removeIf([&](qint64 id) { return id >= firstID && id <= lastID; });
    // Example: with matches on ids 5, 5, 7 and 9 and the one on 9 current (3), dropping ids 5..6
    // removes 2 matches from position 0, and the current becomes 1.
    if (!m_current || removed == 0 || *m_current < from)
        return;
    if (*m_current < from + removed) {
        m_current.reset();
        Q_EMIT currentChanged();
    } else {
        *m_current -= removed;
    }
}

std::optional<LogSearch::Match> LogSearch::current() const
{
    if (!m_current)
        return std::nullopt;
    return m_matches.at(*m_current);
}

std::span<const LogSearch::Match> LogSearch::matches(qint64 lineID) const
{
    const auto begin = std::lower_bound(m_matches.cbegin(), m_matches.cend(), lineID, beforeLine);
    auto end = begin;
    while (end != m_matches.cend() && end->lineID == lineID)
        ++end;
    // The span points into the list, so any later change to the matches can leave it stale.
    return {m_matches.constData() + (begin - m_matches.cbegin()), static_cast<size_t>(end - begin)};
}

void LogSearch::next()
{
    moveBy(1);
}

void LogSearch::previous()
{
    moveBy(-1);
}

void LogSearch::moveBy(qsizetype step)
{
    if (m_matches.isEmpty())
        return;
    const qsizetype size = count();
    // With no current match, moving forward starts at the first match and moving back starts at
    // the last.
    if (!m_current)
        m_current = step > 0 ? 0 : size - 1;
    else
        m_current = ((*m_current + step) % size + size) % size;
    Q_EMIT changed();
    Q_EMIT currentChanged();
}
