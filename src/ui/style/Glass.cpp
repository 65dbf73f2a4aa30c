/*
 * The glass look shared by cards, capsules and tiles. Its colours depend on whether the palette is
 * dark. roundedRect clamps corner radii, and paint layers the fill, an optional tint and the inner
 * hairline on one shape.
 */
#include "ui/style/Glass.h"

#include "ui/style/Palette.h"

#include <QPainter>
#include <QPalette>

namespace Glass {

QColor fill(const QPalette& palette)
{
    // On the dark palette the glass is barely lighter than the backdrop; on the light one it is
    // mostly white.
    return Palette::isDark(palette) ? QColor(255, 255, 255, 20) : QColor(255, 255, 255, 165);
}

QColor hairline(const QPalette& palette)
{
    // The hairline is faint white on dark and faint black on light, so it reads against either.
    return Palette::isDark(palette) ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 24);
}

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    // For example, a 100 × 24 rectangle asked for radius 18 gets 12, so an oversized radius yields
    // a capsule.
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    return roundedRect(rect, rect.height() / 2);
}

void paint(QPainter& painter, const QPainterPath& shape, const QPalette& palette,
           std::optional<QColor> tint, qreal tintOpacity)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, fill(palette));
    if (tint)
        painter.fillPath(shape, Palette::withAlpha(*tint, tintOpacity));
    // Twice as wide and clipped to the shape: a one-pixel line just inside its edge.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.strokePath(shape, QPen(hairline(palette), 2));
    painter.restore();
}

} // namespace Glass
