#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

class QPalette;
class QWidget;

// The colours of the application that are not the desktop's own, each in a light and a dark
// variant. Views ask for a role at paint time, so a change of appearance needs nothing more than
// a repaint.
enum class PaletteRole
{
    accent,
    accentDeep,
    onAccentDeep,
    slate,
    slateWash,
    go,
    onGo,
    stop,
    running,
    warning,
    idle
};

namespace Palette {

[[nodiscard]] QColor color(PaletteRole role, bool dark);
// The variant that suits the widget's palette.
[[nodiscard]] QColor color(PaletteRole role, const QWidget* widget);
[[nodiscard]] QColor color(PaletteRole role, const QPalette& palette);

// Whether a palette is a dark appearance: its window colour is closer to black than to white.
[[nodiscard]] bool isDark(const QPalette& palette);

// The four colours an app monogram may take.
inline constexpr int monogramColorCount = 4;
[[nodiscard]] QColor monogramColor(int index, bool dark);

// slate to accent, from the left edge of the rectangle to its right edge.
[[nodiscard]] QLinearGradient brandGradient(const QRectF& rect, bool dark);

// Text less prominent than the primary text: labels under a title, counts, captions.
[[nodiscard]] QColor secondaryText(const QPalette& palette);
// Fainter still: identifiers and dates beside other text.
[[nodiscard]] QColor tertiaryText(const QPalette& palette);

// The colour at the given opacity (0 to 1).
[[nodiscard]] QColor withAlpha(QColor color, qreal opacity);

} // namespace Palette
