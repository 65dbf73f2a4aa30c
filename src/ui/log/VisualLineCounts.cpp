/*
 * Keeps per-line counts in a queue indexed from `m_firstID`, trimming the front as older lines
 * leave.
 */
#include "ui/log/VisualLineCounts.h"

#include <algorithm>

quint16& VisualLineCounts::at(qint64 id, qint64 firstShown)
{
    // Drops counts below `firstShown`. For example, with `m_firstID` 10, five counts and
    // `firstShown` 12, two counts go and the front becomes 12.
    if (firstShown > m_firstID) {
        const qint64 gone =
            std::min<qint64>(firstShown - m_firstID, static_cast<qint64>(m_counts.size()));
        m_counts.erase(m_counts.begin(), m_counts.begin() + gone);
        m_firstID += gone;
    }
    // An id older than the front cannot be placed, so the queue restarts there.
    if (m_counts.empty() || id < m_firstID) {
        m_counts.clear();
        m_firstID = std::min(id, firstShown);
    }
    const auto index = static_cast<size_t>(id - m_firstID);
    if (index >= m_counts.size())
        m_counts.resize(index + 1, 0);
    return m_counts[index];
}

void VisualLineCounts::invalidate()
{
    std::fill(m_counts.begin(), m_counts.end(), quint16(0));
}

void VisualLineCounts::clear()
{
    m_counts.clear();
    m_firstID = 0;
}
