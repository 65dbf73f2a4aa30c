#include "ui/log/LogLineDelegate.h"

#include "ui/log/LogModel.h"
#include "ui/log/LogSearch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextCharFormat>

#include <cmath>

LogLineDelegate::LogLineDelegate(const LogModel& model, QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_model(model)
    , m_palette(QColor(Qt::black), QColor(Qt::white))
    , m_layouts(keptLayouts)
{
    // Ids start again in another app's log.
    connect(&model, &LogModel::modelReset, this, &LogLineDelegate::forgetLayouts);
    setFont(QFont());
}

void LogLineDelegate::setFont(const QFont& font)
{
    m_font = font;
    // Log lines are mostly plain Latin text in a fixed-width face; skipping the shaper for such
    // text makes laying out the lines that stream past several times cheaper.
    m_font.setStyleStrategy(QFont::PreferNoShaping);
    const QFontMetricsF metrics(m_font);
    // One point between lines, as in a terminal with a little air.
    m_rowHeight = static_cast<int>(std::ceil(metrics.height())) + 1;
    m_textTop = (m_rowHeight - 1 - metrics.height()) / 2;
    m_columnWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    m_layouts.clear();
}

void LogLineDelegate::setColors(const Colors& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    m_palette = TerminalPalette(colors.text, colors.background);
    m_layouts.clear();
}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Every row is as wide as the widest line, so the view's uniform rows share one scroll range.
    const auto columns = static_cast<qreal>(m_model.widestColumns());
    const int width = static_cast<int>(std::ceil(columns * m_columnWidth)) + 2 * leadingPadding;
    return {width, m_rowHeight};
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

QTextLayout* LogLineDelegate::layout(int row) const
{
    const qint64 id = m_model.lineID(row);
    if (QTextLayout* kept = m_layouts.object(id))
        return kept;
    const StyledLine& line = m_model.styledLine(row);
    auto* made = new QTextLayout(line.text, m_font);
    made->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    made->setTextOption(option);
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
        made->setFormats(formats);
    }
    made->beginLayout();
    QTextLine textLine = made->createLine();
    if (textLine.isValid())
        textLine.setPosition(QPointF(0, 0));
    made->endLayout();
    m_layouts.insert(id, made);
    return made;
}

void LogLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const QRect& rect = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(rect, m_colors.selection);
    QTextLayout* lineLayout = layout(index.row());
    if (lineLayout->text().isEmpty())
        return;

    QList<QTextLayout::FormatRange> marks;
    if (m_search) {
        const qint64 id = m_model.lineID(index.row());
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
    painter->save();
    painter->setPen(lineColor(index.row()));
    painter->setFont(m_font);
    lineLayout->draw(painter, QPointF(rect.left() + leadingPadding, rect.top() + m_textTop), marks);
    painter->restore();
}
