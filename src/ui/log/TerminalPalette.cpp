/*
 * Maps the colours a terminal program asks for to colours that read on the log's background. The
 * constructor decides once whether the background is dark, and that choice picks one of two sets
 * for the first 16 indexed colours. `resolve` turns a run's style into the colours to draw. It
 * starts from the line's own colour or the requested one, then applies inverse, then moves a
 * program's chosen foreground with `readable`, and dims it last. Luminance and contrast ratio back
 * both the dark test and the readability check.
 */
#include "ui/log/TerminalPalette.h"

#include <array>
#include <cmath>

namespace {

// Black, red, green, yellow, blue, magenta, cyan, white, then their bright forms. On a light
// background "white" and "yellow" must still be read, so they are greys and ochres there.
constexpr std::array<QRgb, 16> lightColors{
    0x1f2328, 0xc4262e, 0x1a7f37, 0x9a6700, 0x0969da, 0x8250df, 0x1b7c83, 0x6e7781,
    0x57606a, 0xa40e26, 0x116329, 0x7d4e00, 0x0550ae, 0x6639ba, 0x136061, 0x8c959f,
};
constexpr std::array<QRgb, 16> darkColors{
    0x8b919c, 0xf07178, 0x98c379, 0xe5c07b, 0x61afef, 0xc678dd, 0x56b6c2, 0xd7dae0,
    0xa0a6b1, 0xff8b92, 0xb5e890, 0xf0d58a, 0x82c4ff, 0xdf9af2, 0x7fd6e3, 0xffffff,
};

// Undoes the sRGB encoding of one channel in [0, 1], giving light intensity so that luminances can
// be compared.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance in [0, 1]: pure black gives 0 and pure white gives 1.
double luminance(QColor color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
           + 0.0722 * linear(color.blueF());
}

// Per-channel mix: an opacity of 1 gives `top`, 0 gives `bottom`, and 0.6 takes 60% of `top`.
QColor blend(QColor top, QColor bottom, double opacity)
{
    const auto mix = [&](double a, double b) { return a * opacity + b * (1 - opacity); };
    return QColor::fromRgbF(static_cast<float>(mix(top.redF(), bottom.redF())),
                            static_cast<float>(mix(top.greenF(), bottom.greenF())),
                            static_cast<float>(mix(top.blueF(), bottom.blueF())));
}

// Indexes 16 to 231 form the 6×6×6 cube. For example, 196 gives offset 180, so red is levels[5] =
// 255, green is levels[0] = 0 and blue is levels[0] = 0.
QColor cubeColor(int index)
{
    static constexpr std::array<int, 6> levels{0, 95, 135, 175, 215, 255};
    const int offset = index - 16;
    return QColor(levels[offset / 36], levels[offset / 6 % 6], levels[offset % 6]);
}

} // namespace

// Under 0.18 luminance the background counts as dark, the same threshold `readable` uses to pick
// its target.
TerminalPalette::TerminalPalette(QColor text, QColor background)
    : m_text(text)
    , m_background(background)
    , m_dark(luminance(background) < 0.18)
{}

QColor TerminalPalette::color(TerminalColor color) const
{
    switch (color.kind) {
    case TerminalColor::Kind::none:
        return {};
    case TerminalColor::Kind::rgb:
        return QColor(color.rgb);
    case TerminalColor::Kind::indexed:
        break;
    }
    const int index = color.index;
    // The first 16 come from the set matching the background, so the same index looks different on
    // light and dark themes.
    if (index < 16)
        return QColor((m_dark ? darkColors : lightColors)[static_cast<size_t>(index)]);
    if (index < 232)
        return cubeColor(index);
    // Indexes 232 to 255 form the grey ramp: 232 gives 8 and 255 gives 238, in steps of 10.
    const int grey = 8 + 10 * (index - 232);
    return QColor(grey, grey, grey);
}

TerminalPalette::Colors TerminalPalette::resolve(const TerminalStyle& style, QColor lineColor) const
{
    QColor foreground =
        style.foreground.kind == TerminalColor::Kind::none ? lineColor : color(style.foreground);
    QColor background = color(style.background);
    // On inverse the colours swap. A run with no background takes the view's background as its
    // foreground, so inverse text still shows.
    if (style.inverse) {
        const QColor formerForeground = foreground;
        foreground = background.isValid() ? background : m_background;
        background = formerForeground;
    }
    const QColor behind = background.isValid() ? background : m_background;
    // The line's own colour is the palette's and is left alone; what a program chose is checked.
    if (foreground != lineColor || background.isValid())
        foreground = readable(foreground, behind);
    // Dimming comes after the readability check, so a dim run fades 40% towards whatever is behind
    // it.
    if (style.dim)
        foreground = blend(foreground, behind, 0.6);
    return {foreground, background};
}

// Ranges from 1 for identical luminances to 21 for black against white, which is (1 + 0.05) / (0 +
// 0.05).
double TerminalPalette::contrast(QColor first, QColor second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor TerminalPalette::readable(QColor color, QColor behind)
{
    if (contrast(color, behind) >= minimumContrast)
        return color;
    // Towards white on a dark background, towards black on a light one, in small steps so the
    // hue stays recognisable.
    const QColor target = luminance(behind) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    QColor moved = color;
    // Each step blends a further tenth towards the target. By step 10 the result is the target
    // itself, so a colour that never reaches the minimum ends up pure white or pure black.
    for (int step = 1; step <= 10 && contrast(moved, behind) < minimumContrast; ++step)
        moved = blend(target, color, step / 10.0);
    return moved;
}
