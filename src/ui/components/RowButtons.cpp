/*
 * Tracks where the pointer hovers and presses over buttons painted into a view's rows, each spot a
 * persistent row index plus a part number. Each change repaints only the visual rects of the rows
 * involved, and a release on the spot pressed emits clicked.
 */
#include "ui/components/RowButtons.h"

#include <QAbstractItemView>

RowButtons::RowButtons(QAbstractItemView* view)
    : QObject(view)
    , m_view(view)
{}

void RowButtons::leave()
{
    setHover({}, 0);
}

void RowButtons::setHover(const QModelIndex& row, int part)
{
    // An invalid row forces part 0, so every spot over nothing compares equal.
    const Spot next{row, row.isValid() ? part : 0};
    if (next == m_hover)
        return;
    const Spot before = std::exchange(m_hover, next);
    repaint(before.row);
    // A spot moving within one row repaints that row once.
    if (next.row != before.row)
        repaint(next.row);
}

void RowButtons::setPressed(const QModelIndex& row, int part)
{
    const Spot before = std::exchange(m_pressed, Spot{row, part});
    // A press that moves to another row repaints the old one so it looks raised.
    if (before.row != m_pressed.row)
        repaint(before.row);
    setHover(row, part);
    repaint(m_pressed.row);
}

void RowButtons::releaseOver(const QModelIndex& row, int part)
{
    const Spot pressed = std::exchange(m_pressed, Spot{});
    repaint(pressed.row);
    setHover(row, part);
    // Told last: what the click does may remove the row.
    if (pressed.row.isValid() && pressed == Spot{row, part})
        Q_EMIT clicked(row, part);
}

void RowButtons::repaint(const QPersistentModelIndex& row) const
{
    // A persistent index turns invalid once its row is removed; such a row is skipped.
    if (row.isValid())
        m_view->viewport()->update(m_view->visualRect(row));
}
