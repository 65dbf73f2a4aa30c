#pragma once

#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QFont>

#include <optional>
#include <variant>

class QWidget;

// A shade of the desktop's text colour.
enum class TextShade
{
    primary,
    secondary,
    tertiary
};

// How a piece of text reads: a style of the type scale at a weight, in the proportional or the
// fixed-width face, and a colour (a shade of the text colour or a colour of the palette). Given
// to a widget once, it stays in effect through every change of appearance and of the desktop's
// font: no window re-applies fonts and colours to its children by hand.
struct TextLook
{
    using Color = std::variant<TextShade, PaletteRole>;

    // None: the font the widget inherits.
    std::optional<TextStyle> style = std::nullopt;
    // None: the style's own weight.
    std::optional<QFont::Weight> weight = std::nullopt;
    bool monospaced = false;
    // None: the colours the widget inherits.
    std::optional<Color> color = std::nullopt;

    // Gives the widget this look now and keeps it.
    void follow(QWidget* widget) const;

    // The font of a look that has a style.
    [[nodiscard]] QFont font() const;

    [[nodiscard]] static QColor colorIn(const Color& color, const QPalette& palette);
};
