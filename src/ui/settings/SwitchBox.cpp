/*
 * Paints a check box as a switch row: the text on the left, elided to fit, and a capsule track
 * with a round knob against the right edge. The size hints reserve the track and the gap, and
 * hitButton makes the whole widget clickable.
 */
#include "ui/settings/SwitchBox.h"

#include "ui/style/Glass.h"
#include "ui/style/Palette.h"

#include <QPainter>

namespace {

constexpr int knobInset = 2;
// The shortest the text may become before it is elided.
constexpr int minimumTextWidth = 120;

} // namespace

SwitchBox::SwitchBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QSize SwitchBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Preferred width is the full text plus the 12 px gap plus the 34 px track. Height is the
    // taller of the font line and the 20 px track, plus 4.
    return {metrics.horizontalAdvance(text()) + textGap + trackSize.width(),
            qMax(metrics.height(), trackSize.height()) + 4};
}

QSize SwitchBox::minimumSizeHint() const
{
    // Keeps 120 px for the text: 120 + 12 + 34 = 166 px. Between that and the preferred width,
    // paintEvent elides the text.
    return {minimumTextWidth + textGap + trackSize.width(), sizeHint().height()};
}

bool SwitchBox::hitButton(const QPoint& pos) const
{
    // Any point inside the widget toggles it, not only the indicator area QCheckBox would
    // otherwise test.
    return rect().contains(pos);
}

void SwitchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const bool enabled = isEnabled();
    const bool on = isChecked();

    const QRectF track(width() - trackSize.width(), (height() - trackSize.height()) / 2.0,
                       trackSize.width(), trackSize.height());
    const QPainterPath trackShape = Glass::capsule(track);
    // On uses the accent colour; off uses the window text colour at alpha 0.16. Disabled passes
    // the fill through withAlpha(0.45).
    QColor fill = on ? Palette::color(PaletteRole::accent, colors)
                     : Palette::withAlpha(colors.color(QPalette::WindowText), 0.16);
    if (!enabled)
        fill = Palette::withAlpha(fill, 0.45);
    painter.fillPath(trackShape, fill);
    // The focus ring appears only when focus arrived by keyboard, not after a mouse click.
    if (hasFocus() && testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(
            QPen(Palette::withAlpha(Palette::color(PaletteRole::accent, colors), 0.5), 2));
        painter.drawPath(Glass::capsule(track.adjusted(-2, -2, 2, 2)));
    }

    // With a 20 px track the knob is 16 px: at the left edge plus 2 when off, and ending 2 px
    // before the right edge when on.
    const qreal knobSide = track.height() - 2 * knobInset;
    const qreal knobX = on ? track.right() - knobInset - knobSide : track.left() + knobInset;
    const QRectF knob(knobX, track.top() + knobInset, knobSide, knobSide);
    painter.setPen(QPen(QColor(0, 0, 0, enabled ? 40 : 20), 0.5));
    painter.setBrush(enabled ? QColor(255, 255, 255) : QColor(255, 255, 255, 200));
    painter.drawEllipse(knob);

    // The text ends 12 px before the track. qMax keeps the width non-negative when the widget is
    // narrower than the track plus the gap.
    const QRect textRect(0, 0, qMax(0, qRound(track.left()) - textGap), height());
    painter.setPen(
        colors.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignLeading | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}
