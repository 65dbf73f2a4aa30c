/*
 * Holds a light and a dark colour for each palette role, plus helpers that pick between them. The
 * colour overloads chain from a widget to its palette, from the palette to a dark flag through
 * isDark, and from that flag to one half of the pair from variants. The text helpers derive
 * fainter shades from the palette's own window text through withAlpha.
 */
#include "ui/style/Palette.h"

#include <QPalette>
#include <QWidget>

#include <array>

namespace {

struct Variants
{
    QColor light;
    QColor dark;
};

// Returns the pair for a role; a value outside the enumerators falls through the switch to two
// default-constructed, invalid colours.
Variants variants(PaletteRole role)
{
    switch (role) {
    case PaletteRole::accent:
        return {QColor(208, 88, 62), QColor(240, 132, 104)};
    case PaletteRole::accentDeep:
        return {QColor(184, 74, 51), QColor(240, 132, 104)};
    case PaletteRole::onAccentDeep:
        return {QColor(255, 255, 255), QColor(31, 12, 7)};
    case PaletteRole::slate:
        return {QColor(70, 95, 117), QColor(138, 163, 184)};
    case PaletteRole::slateWash:
        // 0.16 × 255 = 40.8 rounds to alpha 41 in light; 0.28 × 255 = 71.4 rounds to 71 in dark.
        return {QColor(70, 95, 117, qRound(0.16 * 255)), QColor(138, 163, 184, qRound(0.28 * 255))};
    case PaletteRole::go:
        return {QColor(31, 122, 71), QColor(79, 209, 139)};
    case PaletteRole::onGo:
        return {QColor(255, 255, 255), QColor(6, 32, 18)};
    case PaletteRole::stop:
        return {QColor(200, 40, 62), QColor(255, 107, 129)};
    case PaletteRole::running:
        return {QColor(42, 157, 92), QColor(79, 209, 139)};
    case PaletteRole::warning:
        return {QColor(201, 138, 11), QColor(242, 181, 74)};
    case PaletteRole::idle:
        return {QColor(142, 142, 150), QColor(142, 142, 150)};
    }
    return {};
}

} // namespace

namespace Palette {

QColor color(PaletteRole role, bool dark)
{
    const Variants both = variants(role);
    return dark ? both.dark : both.light;
}

QColor color(PaletteRole role, const QWidget* widget)
{
    return color(role, widget->palette());
}

QColor color(PaletteRole role, const QPalette& palette)
{
    return color(role, isDark(palette));
}

bool isDark(const QPalette& palette)
{
    // A window whose HSL lightness is below one half counts as dark; a grey at exactly 0.5 counts
    // as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor monogramColor(int index, bool dark)
{
    static const std::array<Variants, monogramColorCount> colors{{
        {QColor(70, 95, 117), QColor(138, 163, 184)},
        {QColor(185, 97, 77), QColor(227, 144, 123)},
        {QColor(168, 139, 90), QColor(210, 184, 138)},
        {QColor(94, 138, 110), QColor(147, 191, 162)},
    }};
    // The index wraps modulo the count, so index 6 takes the third pair.
    const Variants& both = colors.at(static_cast<std::size_t>(index % monogramColorCount));
    return dark ? both.dark : both.light;
}

QLinearGradient brandGradient(const QRectF& rect, bool dark)
{
    // Both ends sit at the rectangle's vertical centre, so the colour changes only from left to
    // right.
    QLinearGradient gradient(rect.left(), rect.center().y(), rect.right(), rect.center().y());
    gradient.setColorAt(0, color(PaletteRole::slate, dark));
    gradient.setColorAt(1, color(PaletteRole::accent, dark));
    return gradient;
}

QColor secondaryText(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), isDark(palette) ? 0.62 : 0.6);
}

QColor tertiaryText(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), isDark(palette) ? 0.42 : 0.4);
}

QColor withAlpha(QColor color, qreal opacity)
{
    // Multiplies the existing alpha rather than replacing it, so alpha 0.5 at opacity 0.6 gives
    // 0.3.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace Palette
