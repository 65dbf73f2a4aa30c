#pragma once

#include <QObject>
#include <QPersistentModelIndex>

#include <utility>

class QAbstractItemView;

// The buttons a list paints into its rows, made to behave as real buttons do: it holds which row
// and which of its parts the pointer is over and which part is held down, turns a press and a
// release on the same part of the same row into one click, and repaints only the rows whose look
// changed. The view decides what a point falls on (its row layout stays the one source of
// geometry) and which parts are buttons; its delegate reads the state here to draw them. A part is
// any enumeration of the view whose zero means "no part".
class RowButtons : public QObject
{
    Q_OBJECT

public:
    explicit RowButtons(QAbstractItemView* view);

    // The pointer is over `part` of `row` (an invalid row: over none).
    template<typename Part>
    void hover(const QModelIndex& row, Part part)
    {
        setHover(row, std::to_underlying(part));
    }
    // The mouse button went down on a button of the row.
    template<typename Part>
    void press(const QModelIndex& row, Part part)
    {
        setPressed(row, std::to_underlying(part));
    }
    // The mouse button came up over `part` of `row`: a click when that is the part pressed.
    template<typename Part>
    void release(const QModelIndex& row, Part part)
    {
        releaseOver(row, std::to_underlying(part));
    }
    // The pointer left the view.
    void leave();

    [[nodiscard]] bool isPressing() const { return m_pressed.row.isValid(); }

    // The part of the row under the pointer.
    template<typename Part>
    [[nodiscard]] Part hovered(const QModelIndex& row) const
    {
        return static_cast<Part>(m_hover.row == row ? m_hover.part : 0);
    }
    // The part of the row held down, while the pointer is on it: one the pointer has left looks
    // raised again, and a release there does nothing.
    template<typename Part>
    [[nodiscard]] Part down(const QModelIndex& row) const
    {
        return static_cast<Part>(m_pressed.row == row && m_pressed == m_hover ? m_pressed.part : 0);
    }

Q_SIGNALS:
    // A press and a release on the same part of the same row; the part is the view's enumeration.
    void clicked(const QModelIndex& row, int part);

private:
    struct Spot
    {
        QPersistentModelIndex row;
        int part = 0;
        bool operator==(const Spot&) const = default;
    };

    void setHover(const QModelIndex& row, int part);
    void setPressed(const QModelIndex& row, int part);
    void releaseOver(const QModelIndex& row, int part);
    void repaint(const QPersistentModelIndex& row) const;

    QAbstractItemView* m_view;
    Spot m_hover;
    Spot m_pressed;
};
