#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;
class QPalette;

// The translucent "glass" of cards, capsules and tiles: a flat fill that lets the backdrop's
// gradient show through, with a hairline border, optionally washed with a colour.
namespace Glass {

[[nodiscard]] QColor fill(const QPalette& palette);
[[nodiscard]] QColor hairline(const QPalette& palette);

// A rounded rectangle whose corners are half its height at most.
[[nodiscard]] QPainterPath roundedRect(const QRectF& rect, qreal radius);
[[nodiscard]] QPainterPath capsule(const QRectF& rect);

// Fills the shape with glass, then with the tint at the given opacity, then strokes the hairline.
void paint(QPainter& painter, const QPainterPath& shape, const QPalette& palette,
           std::optional<QColor> tint = std::nullopt, qreal tintOpacity = 0);

} // namespace Glass
