/*
 * Applies a TextLook to a widget and keeps it applied. follow hands ThemeFollower a restyle step
 * that sets the look's font and its window-text colour, and ThemeFollower runs that step again on
 * each change of appearance or font. font builds the font from the type scale. colorIn turns a
 * shade or a palette role into a concrete colour.
 */
#include "ui/style/TextLook.h"

#include "ui/style/ThemeFollower.h"

#include <QApplication>
#include <QWidget>

void TextLook::follow(QWidget* widget) const
{
    // The look is captured by value, so the restyle keeps working after the caller's TextLook is
    // gone.
    ThemeFollower::follow(widget, [widget, look = *this] {
        if (look.style)
            widget->setFont(look.font());
        if (!look.color)
            return;
        // Shades are taken from the text colour the widget would have had: its parent's.
        const QWidget* parent = widget->parentWidget();
        // Without a parent, the application's palette for this widget's class supplies the base
        // colours.
        const QPalette natural = parent ? parent->palette() : QApplication::palette(widget);
        QPalette colors = widget->palette();
        colors.setColor(QPalette::WindowText, colorIn(*look.color, natural));
        widget->setPalette(colors);
    });
}

QFont TextLook::font() const
{
    // A look with no style gets the body size here; follow calls font only when a style is set.
    const TextStyle scaled = style.value_or(TextStyle::body);
    if (monospaced)
        return TextStyles::monospaced(scaled, weight.value_or(QFont::Normal));
    return weight ? TextStyles::font(scaled, *weight) : TextStyles::font(scaled);
}

QColor TextLook::colorIn(const Color& color, const QPalette& palette)
{
    if (const auto* role = std::get_if<PaletteRole>(&color))
        return Palette::color(*role, palette);
    switch (std::get<TextShade>(color)) {
    case TextShade::primary:
        return palette.color(QPalette::WindowText);
    case TextShade::secondary:
        return Palette::secondaryText(palette);
    case TextShade::tertiary:
        return Palette::tertiaryText(palette);
    }
    // Reached only for a value outside the enum's cases, and falls back to the plain text colour.
    return palette.color(QPalette::WindowText);
}
