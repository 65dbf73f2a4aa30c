/*
 * The window background: GlassBackdrop::paint fills the window colour and lays two radial glows
 * over it. The widget's paintEvent calls it, and other views can call it to draw the same
 * backdrop.
 */
#include "ui/style/GlassBackdrop.h"

#include "ui/style/Palette.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

QRadialGradient glow(const QPointF& centre, qreal radius, QColor color, qreal opacity)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, Palette::withAlpha(color, opacity));
    // The outer stop keeps the hue and drops only the alpha, so the glow fades out without
    // darkening towards transparent black.
    color.setAlpha(0);
    gradient.setColorAt(1, color);
    return gradient;
}

} // namespace

GlassBackdrop::GlassBackdrop(QWidget* parent)
    : QWidget(parent)
{
    // paint always covers the whole rectangle with the window colour first, so Qt need not clear
    // behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GlassBackdrop::paint(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    const bool dark = Palette::isDark(palette);
    // Dark glows are stronger. The slate glow takes 1.4 times the opacity: 0.224 on dark, 0.14 on
    // light.
    const qreal opacity = dark ? 0.16 : 0.10;
    painter.fillRect(rect, palette.color(QPalette::Window));
    painter.fillRect(rect, glow(QPointF(rect.topRight()), accentRadius,
                                Palette::color(PaletteRole::accent, dark), opacity));
    painter.fillRect(rect, glow(QPointF(rect.bottomLeft()), slateRadius,
                                Palette::color(PaletteRole::slate, dark), 1.4 * opacity));
}

void GlassBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), palette());
}
