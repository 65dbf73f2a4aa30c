/*
 * Paints each activity entry and reports its height, reading the entry straight from the
 * ActivityLogModel behind the index. sizeHint and paint build the same fonts and the same stack of
 * parts, so the height reserved for a row matches what is drawn. The stack is a first line with
 * the dot, tool, app and outcome, then a caption line with the source, then an optional wrapped
 * message. textWidth supplies the wrap width to sizeHint, falling back to the viewport while the
 * option has no width yet.
 */
#include "ui/settings/ActivityRowDelegate.h"

#include "ui/settings/ActivityLogModel.h"
#include "ui/settings/ActivityLook.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {

constexpr int gap = 6;
// Room on either side, so that text does not touch the list's edges.
constexpr int sideMargin = 2;

const MCPActivityLog::Entry& entryAt(const QModelIndex& index)
{
    // The index must come from an ActivityLogModel, since its model is cast without a check.
    return static_cast<const ActivityLogModel*>(index.model())->entry(index.row());
}

struct Fonts
{
    QFont tool = TextStyles::monospaced(TextStyle::caption, QFont::Medium);
    QFont caption = TextStyles::font(TextStyle::caption);
};

int firstLineHeight(const Fonts& fonts)
{
    // The first line mixes the monospaced tool font and the caption font, so it takes the taller
    // of the two.
    return qMax(QFontMetrics(fonts.tool).height(), QFontMetrics(fonts.caption).height());
}

// Messages are wrapped at word boundaries, and anywhere in a word (a long path) that is wider than
// the list.
QTextOption messageOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int messageHeight(const QFont& font, const QString& message, int width)
{
    // Sums the heights of the lines the message breaks into at this width, rounding up so that a
    // fractional total does not cut off the last line.
    QTextLayout layout(message, font);
    layout.setTextOption(messageOption());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return qCeil(height);
}

} // namespace

ActivityRowDelegate::ActivityRowDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{}

int ActivityRowDelegate::textWidth(const QStyleOptionViewItem& option) const
{
    // An empty option rect means the row has no width yet, so the viewport's width is used: a 300
    // pixel viewport gives 296 after both side margins. qMax keeps the result at least 1.
    const int width = option.rect.width() > 0 ? option.rect.width() : m_view->viewport()->width();
    return qMax(1, width - 2 * sideMargin);
}

QSize ActivityRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const Fonts fonts;
    const MCPActivityLog::Entry& entry = entryAt(index);
    // Example with font heights of 16 and 15: the first line is 16, plus 6, plus a caption line of
    // 15, giving 37. A message that wraps into two 15 pixel lines adds 6 and 30, and entrySpacing
    // brings the hint to 79.
    int height = firstLineHeight(fonts) + lineSpacing + QFontMetrics(fonts.caption).height();
    if (entry.message)
        height += lineSpacing + messageHeight(fonts.caption, *entry.message, textWidth(option));
    return {textWidth(option) + 2 * sideMargin, height + entrySpacing};
}

void ActivityRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const Fonts fonts;
    const MCPActivityLog::Entry& entry = entryAt(index);
    const QPalette& colors = option.palette;
    const QColor secondary = Palette::secondaryText(colors);
    const QColor outcome = Palette::color(ActivityLook::outcomeRole(entry.outcome), colors);
    const int left = option.rect.left() + sideMargin;
    const int right = option.rect.right() - sideMargin;
    int top = option.rect.top();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int lineHeight = firstLineHeight(fonts);
    painter->setPen(Qt::NoPen);
    painter->setBrush(outcome);
    // The dot is centred on the first line: with a line height of 16 and dotSize 6, its top sits 5
    // below the row's top.
    painter->drawEllipse(QRectF(left, top + (lineHeight - dotSize) / 2.0, dotSize, dotSize));

    const QString outcomeText = ActivityLook::outcomeText(entry.outcome);
    const int outcomeWidth = QFontMetrics(fonts.caption).horizontalAdvance(outcomeText);
    painter->setFont(fonts.caption);
    painter->setPen(outcome);
    painter->drawText(QRect(right - outcomeWidth, top, outcomeWidth, lineHeight),
                      Qt::AlignRight | Qt::AlignVCenter, outcomeText);

    int x = left + dotSize + gap;
    const int textEnd = right - outcomeWidth - gap;
    const QFontMetrics toolMetrics(fonts.tool);
    // qMax avoids a negative elide width when the row is too narrow for anything but the dot and
    // the outcome.
    const QString tool = toolMetrics.elidedText(entry.tool, Qt::ElideRight, qMax(0, textEnd - x));
    painter->setFont(fonts.tool);
    painter->setPen(colors.color(QPalette::WindowText));
    // The underscores of a tool's name reach below the line's box; the name is elided to fit.
    painter->drawText(QRect(x, top, textEnd - x, lineHeight),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, tool);
    x += toolMetrics.horizontalAdvance(tool) + gap;
    if (entry.app && x < textEnd) {
        painter->setFont(fonts.caption);
        painter->setPen(secondary);
        painter->drawText(
            QRect(x, top, textEnd - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(fonts.caption).elidedText(*entry.app, Qt::ElideRight, textEnd - x));
    }
    top += lineHeight + lineSpacing;

    const QFontMetrics captionMetrics(fonts.caption);
    painter->setFont(fonts.caption);
    painter->setPen(secondary);
    painter->drawText(
        QRect(left, top, right - left, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(ActivityLook::sourceText(entry), Qt::ElideRight, right - left));
    top += captionMetrics.height() + lineSpacing;

    if (entry.message) {
        // QRect::right is left plus width minus one, so adding one gives the same width that
        // textWidth returned to sizeHint. The message therefore wraps at the points where it was
        // measured.
        const int width = right - left + 1;
        painter->drawText(
            QRectF(left, top, width, messageHeight(fonts.caption, *entry.message, width)),
            *entry.message, messageOption());
    }
    painter->restore();
}
