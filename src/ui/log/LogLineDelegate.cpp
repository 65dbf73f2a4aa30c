#include "ui/log/LogLineDelegate.h"

#include "ui/log/LineBreaks.h"
#include "ui/log/LogModel.h"
#include "ui/log/LogSearch.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Printable ASCII and Latin-1, which every monospaced face draws itself, one column each; the
// soft hyphen is left out, as it takes no room at all.
bool takesOneColumn(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF && u != 0xAD);
}

bool allTakeOneColumn(QStringView text)
{
    return std::all_of(text.begin(), text.end(), takesOneColumn);
}

// The parser drops these (and turns tabs into spaces): a text without them is drawn as it is.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

std::vector<qreal> evenColumns(qsizetype count, qreal width)
{
    std::vector<qreal> x(static_cast<size_t>(count) + 1);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<qreal>(i) * width;
    return x;
}

} // namespace

LogLineDelegate::LogLineDelegate(const LogModel& model, QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_model(model)
    , m_palette(QColor(Qt::black), QColor(Qt::white))
    , m_layouts(keptLayoutCharacters)
{
    // Ids start again in another app's log.
    connect(&model, &LogModel::modelReset, this, &LogLineDelegate::forget);
    // A line that leaves the log is never drawn again: its memory goes with it, so that a cleared
    // log gives it all back.
    connect(&model, &LogModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    m_layouts.remove(m_model.lineID(row));
            });
    setFont(QFont());
}

void LogLineDelegate::setFont(const QFont& font)
{
    m_font = font;
    // Log lines are mostly plain Latin text in a fixed-width face; skipping the shaper for such
    // text makes laying out the lines that stream past several times cheaper.
    m_font.setStyleStrategy(QFont::PreferNoShaping);
    const QFontMetricsF metrics(m_font);
    m_lineHeight = static_cast<int>(std::ceil(metrics.height()));
    m_textTop = (m_lineHeight - metrics.height()) / 2;
    m_columnWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    QFont bold = m_font;
    bold.setBold(true);
    m_boldColumnWidth = QFontMetricsF(bold).horizontalAdvance(QLatin1Char('0'));
    m_layouts.clear();
    remeasure();
}

void LogLineDelegate::setColors(const Colors& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    m_palette = TerminalPalette(colors.text, colors.background);
    m_layouts.clear();
}

void LogLineDelegate::setTextWidth(int width)
{
    if (width == m_textWidth)
        return;
    m_textWidth = width;
    remeasure();
}

void LogLineDelegate::remeasure()
{
    const qreal widest = std::max(m_columnWidth, m_boldColumnWidth);
    const qreal width = std::max(m_textWidth, 0) + 0.01;
    m_fittingColumns = widest > 0 ? static_cast<qsizetype>(std::floor(width / widest)) : 0;
    m_lineCounts.invalidate();
}

void LogLineDelegate::forget() const
{
    m_layouts.clear();
    m_lineCounts.clear();
}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return {std::max(m_textWidth, 0) + 2 * leadingPadding, rowHeight(index.row())};
}

LogLineDelegate::Wrap LogLineDelegate::wrapOf(QStringView text) const
{
    if (m_textWidth <= 0)
        return Wrap::none;
    if (allTakeOneColumn(text))
        return text.size() <= m_fittingColumns ? Wrap::none : Wrap::columns;
    // No character takes more than two columns (as wide East Asian ones do), so a short line of
    // any script fits without being laid out.
    return 2 * text.size() <= m_fittingColumns ? Wrap::none : Wrap::shaped;
}

int LogLineDelegate::visualLines(int row) const
{
    if (m_textWidth <= 0 || row < 0 || row >= m_model.rowCount())
        return 1;
    quint16& count = m_lineCounts.at(m_model.lineID(row), m_model.lineID(0));
    if (count == 0)
        count = static_cast<quint16>(std::min(measure(row), 0xFFFF));
    return count;
}

int LogLineDelegate::measure(int row) const
{
    // Without control characters the log's own plain text is what is drawn, so most lines are
    // measured without being parsed.
    const LogLine* line = m_model.line(row);
    if (line && std::none_of(line->text.begin(), line->text.end(), isControl)) {
        const QString& text = line->text;
        switch (wrapOf(text)) {
        case Wrap::none:
            return 1;
        case Wrap::columns:
            // Bold runs change nothing when bold takes the same column: no need for the runs.
            if (m_boldColumnWidth == m_columnWidth) {
                const std::vector<qreal> x = evenColumns(text.size(), m_columnWidth);
                return static_cast<int>(LineBreaks::find(text, x, m_textWidth).size()) + 1;
            }
            break;
        case Wrap::shaped:
            break;
        }
    }
    const StyledLine& styled = m_model.styledLine(row);
    switch (wrapOf(styled.text)) {
    case Wrap::none:
        return 1;
    case Wrap::columns:
        return static_cast<int>(columnBreaks(styled).size()) + 1;
    case Wrap::shaped:
        break;
    }
    return laidOut(row).lineCount();
}

int LogLineDelegate::visualLineOf(int row, qsizetype position) const
{
    const QTextLayout& layout = laidOut(row);
    const QTextLine line = layout.lineForTextPosition(static_cast<int>(position));
    return line.isValid() ? line.lineNumber() : 0;
}

QList<qsizetype> LogLineDelegate::columnBreaks(const StyledLine& line) const
{
    std::vector<qreal> x(static_cast<size_t>(line.text.size()) + 1, 0);
    qsizetype at = 0;
    const auto advance = [&](qsizetype until, qreal width) {
        for (; at < until; ++at)
            x[static_cast<size_t>(at) + 1] = x[static_cast<size_t>(at)] + width;
    };
    for (const StyledRun& run : line.runs) {
        advance(run.start, m_columnWidth);
        advance(run.start + run.length, run.style.bold ? m_boldColumnWidth : m_columnWidth);
    }
    advance(line.text.size(), m_columnWidth);
    return LineBreaks::find(line.text, x, m_textWidth);
}

QColor LogLineDelegate::lineColor(int row) const
{
    switch (m_model.source(row)) {
    case LogLine::Source::standardError:
        return m_colors.standardError;
    case LogLine::Source::system:
        return m_colors.system;
    case LogLine::Source::standardOutput:
        break;
    }
    return m_colors.text;
}

const QTextLayout& LogLineDelegate::laidOut(int row) const
{
    const qint64 id = m_model.lineID(row);
    LaidOutLine* laid = m_layouts.object(id);
    if (laid && laid->width == m_textWidth)
        return laid->layout;
    const StyledLine& line = m_model.styledLine(row);
    if (!laid) {
        laid = new LaidOutLine;
        QTextLayout& layout = laid->layout;
        layout.setText(line.text);
        layout.setFont(m_font);
        layout.setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        if (!line.runs.isEmpty()) {
            const QColor own = lineColor(row);
            QList<QTextLayout::FormatRange> formats;
            formats.reserve(line.runs.size());
            for (const StyledRun& run : line.runs) {
                if (run.style == TerminalStyle())
                    continue;
                const TerminalPalette::Colors colors = m_palette.resolve(run.style, own);
                QTextCharFormat format;
                format.setForeground(colors.foreground);
                if (colors.background.isValid())
                    format.setBackground(colors.background);
                if (run.style.bold)
                    format.setFontWeight(QFont::Bold);
                format.setFontItalic(run.style.italic);
                format.setFontUnderline(run.style.underline);
                formats.append({static_cast<int>(run.start), static_cast<int>(run.length), format});
            }
            layout.setFormats(formats);
        }
        // A line longer than the whole budget is still kept alone, while it is drawn.
        m_layouts.insert(id, laid,
                         static_cast<int>(std::min<qsizetype>(
                             std::max<qsizetype>(line.text.size(), 1), keptLayoutCharacters)));
    }
    breakIntoLines(laid->layout, line);
    laid->width = m_textWidth;
    return laid->layout;
}

void LogLineDelegate::breakIntoLines(QTextLayout& layout, const StyledLine& line) const
{
    const Wrap wrap = wrapOf(line.text);
    const QList<qsizetype> breaks = wrap == Wrap::columns ? columnBreaks(line) : QList<qsizetype>();
    layout.beginLayout();
    for (int number = 0;; ++number) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        if (wrap == Wrap::shaped) {
            textLine.setLineWidth(m_textWidth);
        } else {
            // Exactly the characters up to the next break the columns gave, or all of them.
            const qsizetype end = number < breaks.size() ? breaks.at(number) : line.text.size();
            textLine.setNumColumns(
                static_cast<int>(std::max<qsizetype>(end - textLine.textStart(), 1)));
        }
        textLine.setPosition(QPointF(0, number * m_lineHeight));
    }
    layout.endLayout();
}

void LogLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const QRect& rect = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(rect, m_colors.selection);
    const int row = index.row();
    const QTextLayout& layout = laidOut(row);
    if (layout.text().isEmpty())
        return;

    QList<QTextLayout::FormatRange> marks;
    if (m_search) {
        const qint64 id = m_model.lineID(row);
        const std::optional<LogSearch::Match> current = m_search->current();
        for (const LogSearch::Match& match : m_search->matches(id)) {
            QTextCharFormat format;
            if (current && *current == match) {
                format.setBackground(m_colors.currentMatch);
                format.setForeground(m_colors.onCurrentMatch);
            } else {
                format.setBackground(m_colors.match);
            }
            marks.append({static_cast<int>(match.start), static_cast<int>(match.length), format});
        }
    }
    // A tall row may reach far past the view: only its visual lines in sight are drawn.
    QRectF visible;
    if (const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget))
        visible = view->viewport()->rect();
    painter->save();
    painter->setPen(lineColor(row));
    painter->setFont(m_font);
    layout.draw(painter, QPointF(rect.left() + leadingPadding, rect.top() + m_textTop), marks,
                visible);
    painter->restore();
}
