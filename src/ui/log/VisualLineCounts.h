#pragma once

#include <QtGlobal>

#include <deque>

// How many visual lines each line of a log takes at the view's current width, by line id, so that
// a line is measured once when it arrives and again only when the width or the font changes. A
// log's ids only grow and its lines leave from the front, so the counts sit in a queue from the
// oldest id still shown, and the counts of lines that left go as soon as a newer one is looked up.
class VisualLineCounts
{
public:
    // The count of line `id`, 0 until one is stored there; `firstShown` is the id of the oldest
    // line the log still shows.
    [[nodiscard]] quint16& at(qint64 id, qint64 firstShown);
    // Forgets every count, keeping the lines' places (after a change of width or font).
    void invalidate();
    // Forgets the lines too (another log is shown).
    void clear();

private:
    std::deque<quint16> m_counts;
    qint64 m_firstID = 0;
};
