#pragma once

#include <QFont>

// The application's type scale, derived from the desktop's font so that it follows the user's
// choice of size: body is the application font, the others a fixed ratio of it.
enum class TextStyle
{
    largeTitle,
    title2,
    headline,
    body,
    callout,
    subheadline,
    caption
};

namespace TextStyles {

// The style in the application font, at the given weight (the style's own weight when none).
[[nodiscard]] QFont font(TextStyle style);
[[nodiscard]] QFont font(TextStyle style, QFont::Weight weight);
// The style's size in the desktop's fixed-width font.
[[nodiscard]] QFont monospaced(TextStyle style, QFont::Weight weight = QFont::Normal);
// A font of the given size in logical pixels, for glyphs that the design fixes by size.
[[nodiscard]] QFont pixelSized(qreal pixels, QFont::Weight weight);

} // namespace TextStyles
