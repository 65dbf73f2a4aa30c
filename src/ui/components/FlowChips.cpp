/*
 * Places chips left to right in rows with `layoutChips`, the single placement that
 * `heightForWidth`, `sizeHint` and `paintEvent` all call, so the size asked of the layout matches
 * what is drawn. Every chip is one monospaced callout line tall plus vertical padding, and as wide
 * as its text plus horizontal padding.
 */
#include "ui/components/FlowChips.h"

#include "ui/style/Glass.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 4;

QFont chipFont()
{
    return TextStyles::monospaced(TextStyle::callout);
}

} // namespace

FlowChips::FlowChips(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets a layout ask for more rows as it narrows the widget.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowChips::setItems(const QStringList& items)
{
    if (m_items == items)
        return;
    m_items = items;
    setAccessibleName(items.join(QStringLiteral(", ")));
    updateGeometry();
    update();
}

QList<QRect> FlowChips::layoutChips(int width) const
{
    const QFontMetricsF metrics(chipFont(), this);
    const int height = qCeil(metrics.height()) + 2 * verticalPadding;
    QList<QRect> chips;
    int x = 0;
    int y = 0;
    for (const QString& item : m_items) {
        // A chip wider than the whole row is shortened to fit it.
        const int chipWidth =
            qMin(qMax(1, width), qCeil(metrics.horizontalAdvance(item)) + 2 * horizontalPadding);
        // A chip moves down only when its row already holds one, so a single oversized chip never
        // leaves an empty row. Width 100, chips 60 and 50: the second starts at x 66, 66 + 50 >
        // 100, so it goes to x 0 on the next row. A width of 0 or less still gives chips at least
        // 1 px.
        if (x > 0 && x + chipWidth > width) {
            x = 0;
            y += height + spacing;
        }
        chips.append(QRect(x, y, chipWidth, height));
        x += chipWidth + spacing;
    }
    return chips;
}

int FlowChips::heightForWidth(int width) const
{
    const QList<QRect> chips = layoutChips(width);
    // `bottom()` is inclusive, so one is added to get a height.
    return chips.isEmpty() ? 0 : chips.last().bottom() + 1;
}

QSize FlowChips::sizeHint() const
{
    // An unbounded width puts every chip on one row, so the hint is the single-row size.
    const QList<QRect> chips = layoutChips(QWIDGETSIZE_MAX);
    if (chips.isEmpty())
        return {0, 0};
    return {chips.last().right() + 1, chips.last().bottom() + 1};
}

QSize FlowChips::minimumSizeHint() const
{
    const QFontMetrics metrics(chipFont(), this);
    // The minimum is six average characters wide and one chip row tall, or no height when there
    // are no items.
    return {metrics.averageCharWidth() * 6,
            m_items.isEmpty() ? 0 : metrics.height() + 2 * verticalPadding};
}

void FlowChips::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(chipFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const QColor fill = Palette::withAlpha(Palette::color(PaletteRole::accent, palette()), 0.12);
    const QList<QRect> chips = layoutChips(width());
    for (qsizetype i = 0; i < chips.size(); ++i) {
        const QRect& chip = chips.at(i);
        painter.fillPath(Glass::capsule(QRectF(chip)), fill);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect textRect = chip.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
        // Cut short only in a chip that had to be narrowed to fit the row.
        const QString& item = m_items.at(i);
        // Measuring with the same fractional metrics as `layoutChips` keeps a chip laid out at its
        // exact text width from being elided by rounding.
        const bool fits =
            textRect.width() >= qCeil(QFontMetricsF(painter.font(), this).horizontalAdvance(item));
        painter.drawText(textRect, Qt::AlignCenter,
                         fits ? item : metrics.elidedText(item, Qt::ElideMiddle, textRect.width()));
    }
}

void FlowChips::changeEvent(QEvent* event)
{
    // A new font changes every chip's size, so the layout must ask for the geometry again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
