#pragma once

#include "ui/log/TerminalPalette.h"
#include "ui/log/VisualLineCounts.h"

#include <QAbstractItemDelegate>
#include <QCache>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTextLayout>

class LogModel;
class LogSearch;
struct StyledLine;

// Draws the rows of a LogModel in a monospaced font, each line wrapped within the text width into
// visual lines, in the colours of the line's source and of its styled runs, with the search's
// matches marked. A row is as tall as its visual lines and one point more.
//
// Lines stream in by the thousand a second and each must be measured as it arrives, so measuring
// one must not lay it out. A line whose characters all take one column of the font (plain Latin
// text, the usual log) breaks where the columns alone say, and a short line needs not even that;
// only other lines are laid out to be measured, and wrapped by the text engine. A line is laid out
// when it is first drawn, on the visual lines it was measured with, and kept while it is likely to
// be drawn again; its count of visual lines is kept for as long as the line is in the log.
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

    // Space before the first column and after the last.
    static constexpr int leadingPadding = 10;
    // Laid-out lines kept for drawing again, counted in characters: a laid-out line takes some
    // 35 bytes a character, so a count of lines would let a log of long lines hold hundreds of
    // MB. This keeps about 9 MB, which is still well over a thousand ordinary lines and more
    // than any screen shows.
    static constexpr int keptLayoutCharacters = 1 << 18;

    LogLineDelegate(const LogModel& model, QObject* parent = nullptr);

    void setSearch(const LogSearch* search) { m_search = search; }
    void setFont(const QFont& font);
    [[nodiscard]] const QFont& font() const { return m_font; }
    void setColors(const Colors& colors);
    [[nodiscard]] const Colors& colors() const { return m_colors; }
    // The width the lines wrap within; until it is known (0), no line wraps.
    void setTextWidth(int width);
    [[nodiscard]] int textWidth() const { return m_textWidth; }

    [[nodiscard]] int lineHeight() const { return m_lineHeight; }
    [[nodiscard]] qreal columnWidth() const { return m_columnWidth; }
    // How many visual lines a row takes, and the one that holds a position of its visible text.
    [[nodiscard]] int visualLines(int row) const;
    [[nodiscard]] int visualLineOf(int row, qsizetype position) const;
    [[nodiscard]] int rowHeight(int row) const { return visualLines(row) * m_lineHeight + 1; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

    // Forgets the laid-out and measured lines, for example after the rows were emptied.
    void forget() const;

private:
    // How a visible text is cut into visual lines at the current width.
    enum class Wrap
    {
        none,    // it fits
        columns, // where its columns say
        shaped,  // where the text engine says, once it is laid out
    };

    struct LaidOutLine
    {
        QTextLayout layout;
        // The text width its lines were made for.
        int width = -1;
    };

    // The text width or the font changed: every line is measured again.
    void remeasure();
    [[nodiscard]] Wrap wrapOf(QStringView text) const;
    [[nodiscard]] int measure(int row) const;
    // Where the visual lines of a line of one-column characters start, after the first.
    [[nodiscard]] QList<qsizetype> columnBreaks(const StyledLine& line) const;
    // The row's line laid out on its visual lines at the current width.
    [[nodiscard]] const QTextLayout& laidOut(int row) const;
    void breakIntoLines(QTextLayout& layout, const StyledLine& line) const;
    [[nodiscard]] QColor lineColor(int row) const;

    const LogModel& m_model;
    QPointer<const LogSearch> m_search;
    QFont m_font;
    Colors m_colors;
    TerminalPalette m_palette;
    int m_lineHeight = 0;
    qreal m_textTop = 0;
    qreal m_columnWidth = 0;
    qreal m_boldColumnWidth = 0;
    int m_textWidth = 0;
    // How many characters of one column always fit in the text width, whatever their weight.
    qsizetype m_fittingColumns = 0;
    // By line id; colours and fonts are baked in, so a change of either forgets them all.
    mutable QCache<qint64, LaidOutLine> m_layouts;
    mutable VisualLineCounts m_lineCounts;
};
