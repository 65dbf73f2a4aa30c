/*
 * Builds the type scale's fonts from the application font. scaleOf gives each style a size ratio
 * and a default weight, and scale multiplies the base size by that ratio in the base's own unit,
 * with a floor. font, monospaced and pixelSized each start from a fresh copy of a base font, so
 * each call follows the desktop font as it is then.
 */
#include "ui/style/TextStyles.h"

#include <QApplication>
#include <QFontDatabase>

namespace {

struct Scale
{
    qreal ratio;
    QFont::Weight weight;
};

Scale scaleOf(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return {1.9, QFont::Normal};
    case TextStyle::title2:
        return {1.3, QFont::Normal};
    case TextStyle::headline:
        return {1.0, QFont::DemiBold};
    case TextStyle::body:
        return {1.0, QFont::Normal};
    case TextStyle::callout:
        return {0.94, QFont::Normal};
    case TextStyle::subheadline:
        return {0.9, QFont::Normal};
    case TextStyle::caption:
        return {0.84, QFont::Normal};
    }
    // Reached only for a value outside the listed styles.
    return {1.0, QFont::Normal};
}

// Below this a caption stops being readable on a low-density screen.
constexpr qreal smallestPixels = 10.0;

void scale(QFont& font, const QFont& base, qreal ratio)
{
    // Pixel sizes stay in pixels and point sizes in points. For an 11 px base, a caption is 11 ×
    // 0.84 = 9.24, rounded to 9 and raised to 10. For an 8 pt base it is 6.72 pt, raised to the
    // 7.5 pt floor.
    if (base.pixelSize() > 0)
        font.setPixelSize(qMax(qRound(smallestPixels), qRound(base.pixelSize() * ratio)));
    else
        font.setPointSizeF(qMax(smallestPixels * 0.75, base.pointSizeF() * ratio));
}

} // namespace

namespace TextStyles {

QFont font(TextStyle style)
{
    return font(style, scaleOf(style).weight);
}

QFont font(TextStyle style, QFont::Weight weight)
{
    const QFont base = QApplication::font();
    QFont result = base;
    scale(result, base, scaleOf(style).ratio);
    result.setWeight(weight);
    return result;
}

QFont monospaced(TextStyle style, QFont::Weight weight)
{
    // The fixed font keeps its family and other attributes, but its size is replaced by the
    // application font's size scaled for the style.
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Fixed-width faces look larger than proportional ones at the same size.
    scale(result, QApplication::font(), scaleOf(style).ratio * 0.95);
    result.setWeight(weight);
    return result;
}

QFont pixelSized(qreal pixels, QFont::Weight weight)
{
    QFont result = QApplication::font();
    // Rounded to whole pixels with a floor of 1, because setPixelSize takes an int and needs a
    // positive value.
    result.setPixelSize(qMax(1, qRound(pixels)));
    result.setWeight(weight);
    return result;
}

} // namespace TextStyles
