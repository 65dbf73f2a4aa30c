#pragma once

#include "ui/style/Palette.h"

#include <QSize>

#include <optional>

// How large a control is drawn; the capsule buttons take their font, padding and height from it.
enum class ControlSize
{
    mini,
    small,
    regular,
    large
};

// The look of one of the application's buttons. The button's own state (enabled, pressed,
// focused) is applied by ButtonPainter when it draws.
struct ButtonStyle
{
    enum class Kind
    {
        // A capsule filled with a colour, for the one action a place is about.
        solidAction,
        // A glass capsule with a coloured label (or the text colour without a tint).
        glassTinted,
        // A small glass tile of fixed size with a coloured glyph.
        glassIcon,
        // A coloured glyph without background, for toolbars.
        toolbarTintedIcon
    };

    Kind kind = Kind::glassTinted;
    // The fill (solid), the label (glass tinted; none for the text colour), the glyph (glass
    // icon) or the tint (toolbar).
    std::optional<PaletteRole> color;
    // The label on the fill of a solid button.
    PaletteRole label = PaletteRole::onAccentDeep;
    // The tile of a glass icon button.
    QSize tileSize;
    ControlSize controlSize = ControlSize::regular;

    bool operator==(const ButtonStyle&) const = default;

    [[nodiscard]] static ButtonStyle solidAction(PaletteRole fill, PaletteRole label,
                                                 ControlSize size = ControlSize::regular)
    {
        return {Kind::solidAction, fill, label, {}, size};
    }
    [[nodiscard]] static ButtonStyle glassTinted(std::optional<PaletteRole> tint,
                                                 ControlSize size = ControlSize::regular)
    {
        return {Kind::glassTinted, tint, PaletteRole::onAccentDeep, {}, size};
    }
    [[nodiscard]] static ButtonStyle glassIcon(PaletteRole glyph, QSize tile)
    {
        return {Kind::glassIcon, glyph, PaletteRole::onAccentDeep, tile, ControlSize::mini};
    }
    [[nodiscard]] static ButtonStyle toolbarTintedIcon(PaletteRole tint)
    {
        return {Kind::toolbarTintedIcon, tint, PaletteRole::onAccentDeep, {}, ControlSize::large};
    }
};
