#pragma once

#include <QRectF>

class QPainter;
class QPalette;
class QWidget;

// The one mark of keyboard focus, for every control the application draws itself, for the rows
// that paint buttons and for the focus rectangles the style draws: a ring in the accent colour
// along the inside of the control's outline, with a hairline of the window colour inside it so
// that it reads on an accent-filled shape as well as on glass. It shows only once the user has
// moved the focus with the keyboard in that window: after a click, where the focus went is plain
// to see.
namespace FocusRing {

inline constexpr qreal width = 2;
// The ring and the hairline inside it.
inline constexpr qreal thickness = width + 1;
// The corner radius of a focus rectangle that has no shape of its own (one the style asks for).
inline constexpr qreal plainRadius = 5;

// Whether the widget shows its ring. The keyboard's mark lives on the window, not on the widget
// that has the focus.
[[nodiscard]] bool shows(const QWidget& widget);

// Draws the ring inside `outline`, a rounded rectangle of `radius` (a capsule when the radius is
// at least half the height), so that a widget's own bounds never cut it.
void paint(QPainter& painter, const QRectF& outline, qreal radius, const QPalette& palette);

} // namespace FocusRing
