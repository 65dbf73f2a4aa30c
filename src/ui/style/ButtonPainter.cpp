/*
 * Sizes and paints every button kind from a ButtonStyle, a State and a Content. sizeHint and paint
 * share metricsOf and the glyph constants, so a button given its hint fits what it shows. hitRect
 * and menuIndicatorRect give the same geometry paint draws into, so pointer handling matches the
 * drawing. paint layers the pressed fade, the background, the chevron, the centred glyph and text,
 * the divider and then the focus ring.
 */
#include "ui/style/ButtonPainter.h"

#include "ui/style/FocusRing.h"
#include "ui/style/Glass.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/Spinner.h"
#include "ui/style/TextStyles.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace {

struct Metrics
{
    QFont font;
    int padding;
    int minimumHeight;
};

// For example, regular gives the body font, 14 of padding on each side and at least 24 of height.
// The line after the switch returns the regular values for a value outside the enum.
Metrics metricsOf(const ButtonStyle& style)
{
    switch (style.controlSize) {
    case ControlSize::mini:
        return {TextStyles::font(TextStyle::callout, QFont::Medium), 10, 18};
    case ControlSize::small:
        return {TextStyles::font(TextStyle::callout, QFont::Medium), 10, 20};
    case ControlSize::regular:
        return {TextStyles::font(TextStyle::body, QFont::Medium), 14, 24};
    case ControlSize::large:
        return {TextStyles::font(TextStyle::body, QFont::Medium), 14, 28};
    }
    return {TextStyles::font(TextStyle::body, QFont::Medium), 14, 24};
}

// The glyph of a glass icon tile: the size of a 9-point semibold label.
constexpr int tileGlyph = 9;
// The glyph of a toolbar button, at the large image scale.
constexpr int toolbarGlyph = 18;
constexpr int toolbarMinimum = 28;
constexpr int iconTextGap = 5;
constexpr qreal tileRadius = 5;

// The glyph sits just under the cap height: an ascent of 14 gives qRound(13.3) = 13.
int symbolSize(const QFontMetrics& metrics)
{
    return qRound(metrics.ascent() * 0.95);
}

// This is the opacity at a full press. paint blends towards it by State::pressed.
qreal pressedOpacity(ButtonStyle::Kind kind)
{
    switch (kind) {
    case ButtonStyle::Kind::solidAction:
        return 0.82;
    case ButtonStyle::Kind::glassTinted:
    case ButtonStyle::Kind::glassIcon:
        return 0.75;
    case ButtonStyle::Kind::toolbarTintedIcon:
        return 0.6;
    }
    return 1.0;
}

// A disabled button always takes the secondary text colour. Otherwise solid buttons use their
// label role, and the other kinds use their tint or the window text colour.
QColor labelColor(const ButtonStyle& style, const ButtonPainter::State& state,
                  const QPalette& palette)
{
    if (!state.enabled)
        return Palette::secondaryText(palette);
    if (style.kind == ButtonStyle::Kind::solidAction)
        return Palette::color(style.label, palette);
    if (style.color)
        return Palette::color(*style.color, palette);
    return palette.color(QPalette::WindowText);
}

// Capsules ask for half the height. Glass::roundedRect clamps any radius to half the shorter side.
qreal radiusOf(const ButtonStyle& style, const QRectF& rect)
{
    if (style.kind == ButtonStyle::Kind::glassIcon)
        return tileRadius;
    if (style.kind == ButtonStyle::Kind::toolbarTintedIcon)
        return 6;
    return rect.height() / 2;
}

QPainterPath shapeOf(const ButtonStyle& style, const QRectF& rect)
{
    return Glass::roundedRect(rect, radiusOf(style, rect));
}

// The solid branch dereferences style.color, which the solidAction factory always fills. A
// disabled solid button gets only a faint fill, with no highlight stroke.
void paintBackground(QPainter& painter, const QPainterPath& shape, const ButtonStyle& style,
                     const ButtonPainter::State& state, const QPalette& palette)
{
    switch (style.kind) {
    case ButtonStyle::Kind::solidAction:
        painter.setRenderHint(QPainter::Antialiasing);
        if (!state.enabled) {
            painter.fillPath(shape, Palette::withAlpha(Palette::secondaryText(palette), 0.15));
            return;
        }
        painter.fillPath(shape, Palette::color(*style.color, palette));
        painter.save();
        // The 1-pixel stroke is centred on the edge, and the clip keeps its inner half as a thin
        // light rim.
        painter.setClipPath(shape, Qt::IntersectClip);
        painter.strokePath(shape, QPen(QColor(255, 255, 255, qRound(0.18 * 255)), 1.0));
        painter.restore();
        return;
    case ButtonStyle::Kind::glassTinted:
    case ButtonStyle::Kind::glassIcon:
        Glass::paint(painter, shape, palette);
        if (state.hovered && state.enabled)
            painter.fillPath(shape, Palette::withAlpha(palette.color(QPalette::WindowText), 0.05));
        return;
    case ButtonStyle::Kind::toolbarTintedIcon:
        if (state.hovered && state.enabled)
            painter.fillPath(shape, Palette::withAlpha(palette.color(QPalette::WindowText), 0.07));
        return;
    }
}

} // namespace

namespace ButtonPainter {

// Glass icon buttons are always their fixed tile, whatever the content.
QSize sizeHint(const ButtonStyle& style, const Content& content)
{
    if (style.kind == ButtonStyle::Kind::glassIcon)
        return style.tileSize;
    const Metrics metrics = metricsOf(style);
    const QFontMetrics fontMetrics(metrics.font);
    if (style.kind == ButtonStyle::Kind::toolbarTintedIcon) {
        // For example, a toolbar button with 40 of text measures 18 + 5 + 40 + 12 = 75 wide, and
        // it is always 28 high.
        const int width =
            content.text.isEmpty()
                ? toolbarMinimum
                : toolbarGlyph + iconTextGap + fontMetrics.horizontalAdvance(content.text) + 12;
        return {qMax(toolbarMinimum, width), toolbarMinimum};
    }
    // For example, a regular button with a 13-wide symbol and 60 of text measures 28 + 13 + 5 + 60
    // = 106.
    int width = 2 * metrics.padding;
    if (content.symbol || content.busy)
        width += symbolSize(fontMetrics);
    if (!content.text.isEmpty()) {
        if (content.symbol || content.busy)
            width += iconTextGap;
        width += fontMetrics.horizontalAdvance(content.text);
    }
    if (content.menuIndicator)
        width += menuIndicatorWidth - metrics.padding / 2;
    const int height = qMax(metrics.minimumHeight, fontMetrics.height() + 4);
    // The width is never less than the height, so a glyph-only button is at least square.
    return {qMax(width, height), height};
}

QRect hitRect(const QRect& rect, const ButtonStyle& style)
{
    if (style.kind != ButtonStyle::Kind::glassIcon)
        return rect;
    // Only the centred tile reacts to the pointer, not the rest of the widget's rectangle.
    QRect tile(QPoint(), style.tileSize);
    tile.moveCenter(rect.center());
    return tile;
}

QRect menuIndicatorRect(const QRect& rect, const ButtonStyle& style, const Content& content)
{
    if (!content.menuIndicator)
        return {};
    const QRect shape = hitRect(rect, style);
    // right() is inclusive, hence the +1. A shape spanning 0..99 gives an area from 82, 18 wide,
    // ending at 99.
    return {shape.right() - menuIndicatorWidth + 1, shape.top(), menuIndicatorWidth,
            shape.height()};
}

void paint(QPainter& painter, const QRect& rect, const ButtonStyle& style, const State& state,
           const Content& content, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shapeRect = QRectF(hitRect(rect, style));
    const QPainterPath shape = shapeOf(style, shapeRect);
    // The press blends linearly. A solid button half pressed gets 1 − 0.18 × 0.5 = 0.91 of the
    // opacity it already had.
    painter.setOpacity(painter.opacity()
                       * (1.0 - (1.0 - pressedOpacity(style.kind)) * state.pressed));
    paintBackground(painter, shape, style, state, palette);

    const QColor label = labelColor(style, state, palette);
    const Metrics metrics = metricsOf(style);
    const QFontMetrics fontMetrics(metrics.font);
    QRectF contentRect = shapeRect;
    if (content.menuIndicator) {
        const QRectF indicator = QRectF(menuIndicatorRect(rect, style, content));
        // The content ends half a padding inside the chevron area, mirroring the width sizeHint
        // adds.
        contentRect.setRight(indicator.left() + metrics.padding / 2.0);
        // The chevron is inset 4 on the left, 5 on the right and 3 at the top and bottom of its
        // area.
        Icons::paint(painter, indicator.adjusted(4, 0, -5, 0).adjusted(0, 3, 0, -3),
                     Symbol::chevronDown, label);
    }

    int glyph = symbolSize(fontMetrics);
    if (style.kind == ButtonStyle::Kind::glassIcon)
        glyph = tileGlyph;
    else if (style.kind == ButtonStyle::Kind::toolbarTintedIcon)
        glyph = toolbarGlyph;
    const bool hasGlyph = content.symbol || content.busy;
    const int textWidth = content.text.isEmpty() ? 0 : fontMetrics.horizontalAdvance(content.text);
    // The text's share is capped at the content width, so the group never starts left of the
    // content. The text is then elided to fit.
    const qreal total = (hasGlyph ? glyph : 0) + (hasGlyph && textWidth ? iconTextGap : 0)
                        + qMin<qreal>(textWidth, contentRect.width());
    // Glyph, gap and text are centred together as one group.
    qreal x = contentRect.center().x() - total / 2;
    if (hasGlyph) {
        const QRectF glyphRect(x, contentRect.center().y() - glyph / 2.0, glyph, glyph);
        // The spinner says something is under way: drawn plainly even on a disabled button.
        if (content.busy)
            Spinner::paint(painter, glyphRect.adjusted(-2, -2, 2, 2),
                           palette.color(QPalette::Active, QPalette::WindowText),
                           Spinner::currentStep());
        else
            Icons::paint(painter, glyphRect, *content.symbol, label);
        x += glyph + iconTextGap;
    }
    if (textWidth) {
        painter.setFont(metrics.font);
        painter.setPen(label);
        // The text box runs from after the glyph to the content's right edge, and elision uses
        // that whole width.
        const QRectF textRect(x, contentRect.top(), contentRect.right() - x, contentRect.height());
        painter.drawText(
            textRect, Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics.elidedText(content.text, Qt::ElideRight, qFloor(textRect.width())));
    }
    // The divider sits half a pixel in so that a 1-wide line falls on whole pixels. Toolbar
    // buttons show the chevron without it.
    if (content.menuIndicator && style.kind != ButtonStyle::Kind::toolbarTintedIcon) {
        const QRectF indicator = QRectF(menuIndicatorRect(rect, style, content));
        painter.setPen(QPen(Palette::withAlpha(label, 0.3), 1));
        painter.drawLine(QPointF(indicator.left() + 0.5, indicator.top() + 4),
                         QPointF(indicator.left() + 0.5, indicator.bottom() - 4));
    }
    // The state is restored before the ring is drawn, so the pressed fade never dims the focus
    // ring.
    painter.restore();

    if (state.focusRing)
        FocusRing::paint(painter, shapeRect, radiusOf(style, shapeRect), palette);
}

} // namespace ButtonPainter
