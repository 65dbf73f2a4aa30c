/*
 * Decides whether a widget shows the keyboard focus ring and paints it as two nested strokes
 * inside an outline: the accent ring, then a window-coloured hairline within it.
 */
#include "ui/style/FocusRing.h"

#include "ui/style/Glass.h"
#include "ui/style/Palette.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace FocusRing {

bool shows(const QWidget& widget)
{
    // Qt sets WA_KeyboardFocusChange on the window once the focus moves there by keyboard, so this
    // checks the window rather than the widget.
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter& painter, const QRectF& outline, qreal radius, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Each line is stroked along its middle, half its width inside the one before it.
    const qreal ringInset = width / 2;
    painter.setPen(
        QPen(Palette::withAlpha(Palette::color(PaletteRole::accent, palette), 0.85), width));
    // With width 2, the accent pen is centred 1 in and covers 0..2 from the outline. The radius
    // shrinks by the same inset so the curve stays parallel, and it never goes below 0.
    painter.drawPath(
        Glass::roundedRect(outline.adjusted(ringInset, ringInset, -ringInset, -ringInset),
                           qMax<qreal>(0, radius - ringInset)));
    // thickness 3 gives an inset of 2.5, so the 1-wide hairline covers 2..3, directly inside the
    // accent band.
    const qreal haloInset = thickness - 0.5;
    painter.setPen(QPen(palette.color(QPalette::Window), 1));
    painter.drawPath(
        Glass::roundedRect(outline.adjusted(haloInset, haloInset, -haloInset, -haloInset),
                           qMax<qreal>(0, radius - haloInset)));
    painter.restore();
}

} // namespace FocusRing
