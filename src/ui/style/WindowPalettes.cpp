/*
 * Builds the light and dark QPalettes from one table of base colours per appearance. build copies
 * each table into the Active and Inactive groups alike, gives the Disabled group its own greyed
 * text and flat backgrounds, and sets the bevel shades for all three groups. The accent, the text
 * on the accent and the bright-text colour come from Palette for the same appearance, so the
 * window palette agrees with the colours used elsewhere.
 */
#include "ui/style/WindowPalettes.h"

#include "ui/style/Palette.h"

namespace {

// One appearance's colours, each mapped by build onto one or more palette roles; text serves as
// window, button and field text alike.
struct Colors
{
    QColor window;
    QColor base;
    QColor alternateBase;
    QColor button;
    QColor text;
    QColor disabledText;
    QColor placeholder;
    QColor light;
    QColor midlight;
    QColor mid;
    QColor dark;
    QColor shadow;
    QColor toolTipBase;
    QColor toolTipText;
};

QPalette build(const Colors& colors, bool dark)
{
    QPalette palette;
    const QColor accent = Palette::color(PaletteRole::accent, dark);
    const QColor onAccent = Palette::color(PaletteRole::onAccentDeep, dark);
    // Active and Inactive get identical colours, so a window looks the same whether or not it has
    // focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, colors.window);
        palette.setColor(group, QPalette::WindowText, colors.text);
        palette.setColor(group, QPalette::Base, colors.base);
        palette.setColor(group, QPalette::AlternateBase, colors.alternateBase);
        palette.setColor(group, QPalette::Button, colors.button);
        palette.setColor(group, QPalette::ButtonText, colors.text);
        palette.setColor(group, QPalette::Text, colors.text);
        // BrightText takes the colour of the stop role rather than a shade of the text.
        palette.setColor(group, QPalette::BrightText, Palette::color(PaletteRole::stop, dark));
        palette.setColor(group, QPalette::PlaceholderText, colors.placeholder);
        palette.setColor(group, QPalette::Highlight, accent);
        // Selected items draw their text in onAccentDeep on top of the accent highlight.
        palette.setColor(group, QPalette::HighlightedText, onAccent);
        palette.setColor(group, QPalette::Link, accent);
        palette.setColor(group, QPalette::LinkVisited, accent);
        palette.setColor(group, QPalette::ToolTipBase, colors.toolTipBase);
        palette.setColor(group, QPalette::ToolTipText, colors.toolTipText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, colors.window);
    // Disabled fields take the window colour instead of base, so a disabled field blends into its
    // window.
    palette.setColor(QPalette::Disabled, QPalette::Base, colors.window);
    palette.setColor(QPalette::Disabled, QPalette::AlternateBase, colors.alternateBase);
    palette.setColor(QPalette::Disabled, QPalette::Button, colors.button);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colors.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colors.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, colors.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, colors.disabledText);
    // A disabled selection shows in the neutral mid grey, not in the accent.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, colors.mid);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, colors.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Link, colors.disabledText);
    // Light through Shadow are the frame and bevel colours, and they stay the same whether or not
    // a widget is enabled.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Light, colors.light);
        palette.setColor(group, QPalette::Midlight, colors.midlight);
        palette.setColor(group, QPalette::Mid, colors.mid);
        palette.setColor(group, QPalette::Dark, colors.dark);
        palette.setColor(group, QPalette::Shadow, colors.shadow);
    }
    return palette;
}

} // namespace

namespace WindowPalettes {

QPalette light()
{
    // The light table puts white fields on an off-white window; the placeholder is the text colour
    // at low alpha, so it keeps the text's hue over any background.
    return build(
        {
            .window = QColor(242, 241, 239),
            .base = QColor(255, 255, 255),
            .alternateBase = QColor(247, 246, 244),
            .button = QColor(236, 235, 233),
            .text = QColor(28, 28, 30),
            .disabledText = QColor(160, 160, 164),
            .placeholder = QColor(28, 28, 30, 110),
            .light = QColor(255, 255, 255),
            .midlight = QColor(246, 245, 243),
            .mid = QColor(196, 195, 192),
            .dark = QColor(160, 159, 156),
            .shadow = QColor(0, 0, 0, 60),
            .toolTipBase = QColor(255, 255, 250),
            .toolTipText = QColor(28, 28, 30),
        },
        false);
}

QPalette dark()
{
    // In the dark table the fields are darker than the window. Light, midlight, mid and dark run
    // from 74 down to 18, so bevels keep their direction. The shadow is far more opaque than in
    // the light table (alpha 140 against 60).
    return build(
        {
            .window = QColor(32, 32, 35),
            .base = QColor(24, 24, 27),
            .alternateBase = QColor(38, 38, 42),
            .button = QColor(48, 48, 52),
            .text = QColor(236, 236, 240),
            .disabledText = QColor(118, 118, 124),
            .placeholder = QColor(236, 236, 240, 105),
            .light = QColor(74, 74, 80),
            .midlight = QColor(58, 58, 63),
            .mid = QColor(40, 40, 44),
            .dark = QColor(18, 18, 20),
            .shadow = QColor(0, 0, 0, 140),
            .toolTipBase = QColor(52, 52, 57),
            .toolTipText = QColor(236, 236, 240),
        },
        true);
}

} // namespace WindowPalettes
