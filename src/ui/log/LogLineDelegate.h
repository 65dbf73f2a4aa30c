#pragma once

#include "ui/log/TerminalPalette.h"

#include <QAbstractItemDelegate>
#include <QCache>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTextLayout>

class LogModel;
class LogSearch;

// Draws the rows of a LogModel: one line each, in a monospaced font, all of the same height, in
// the colours of the line's source and of its styled runs, with the search's matches marked.
// Each line is laid out once when it is first drawn and kept while it is likely to be drawn again.
class LogLineDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    // The colours of the log area, from the application's palette.
    struct Colors
    {
        QColor text;
        QColor background;
        QColor standardError;
        QColor system;
        QColor selection;
        QColor match;
        QColor currentMatch;
        QColor onCurrentMatch;

        bool operator==(const Colors&) const = default;
    };

    // Space before the first column.
    static constexpr int leadingPadding = 10;
    // Laid-out lines kept for drawing again.
    static constexpr int keptLayouts = 600;

    LogLineDelegate(const LogModel& model, QObject* parent = nullptr);

    void setSearch(const LogSearch* search) { m_search = search; }
    void setFont(const QFont& font);
    [[nodiscard]] const QFont& font() const { return m_font; }
    void setColors(const Colors& colors);
    [[nodiscard]] const Colors& colors() const { return m_colors; }

    [[nodiscard]] int rowHeight() const { return m_rowHeight; }
    [[nodiscard]] qreal columnWidth() const { return m_columnWidth; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

    // Forgets the laid-out lines, for example after the rows were emptied.
    void forgetLayouts() const { m_layouts.clear(); }

private:
    [[nodiscard]] QTextLayout* layout(int row) const;
    [[nodiscard]] QColor lineColor(int row) const;

    const LogModel& m_model;
    QPointer<const LogSearch> m_search;
    QFont m_font;
    Colors m_colors;
    TerminalPalette m_palette;
    int m_rowHeight = 0;
    qreal m_textTop = 0;
    qreal m_columnWidth = 0;
    // By line id; colours and fonts are baked in, so a change of either forgets them all.
    mutable QCache<qint64, QTextLayout> m_layouts;
};
