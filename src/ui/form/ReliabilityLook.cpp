/*
 * Gives each detection reliability level its label, its palette colour and a small icon. The three
 * icons are drawn by private painters on a 16-unit square. paint fits that square into the given
 * rectangle, takes the level's colour and hands the painter to the matching drawing. It saves and
 * restores the painter's state around this, so the caller's pen, brush and transform come back
 * unchanged.
 */
#include "ui/form/ReliabilityLook.h"

#include "ui/style/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ReliabilityLook {

namespace {

// The drawings are made on a 16-unit square and scaled to the rectangle.
constexpr qreal unit = 16;

// An outlined circle of radius 6.6 round the centre, a question-mark hook drawn as a round-capped
// stroke, and a filled dot under the hook.
void paintQuestionCircle(QPainter& painter, const QColor& color)
{
    painter.setPen(QPen(color, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(8, 8), 6.6, 6.6);
    QPainterPath hook;
    hook.moveTo(5.9, 6.4);
    hook.cubicTo(5.9, 4.1, 10.1, 4.1, 10.1, 6.3);
    hook.cubicTo(10.1, 7.8, 8, 7.9, 8, 9.6);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(hook);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(8, 11.9), 0.95, 0.95);
}

void paintHalfCircle(QPainter& painter, const QColor& color)
{
    painter.setPen(QPen(color, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(8, 8), 6.6, 6.6);
    QPainterPath left;
    left.moveTo(8, 1.4);
    // The arc starts at the top (90 degrees) and sweeps 180 degrees anticlockwise to the bottom.
    // Closing the path runs back up the vertical diameter, so the left half of the outline's disc
    // is filled.
    left.arcTo(QRectF(1.4, 1.4, 13.2, 13.2), 90, 180);
    left.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(left);
}

void paintCheckSeal(QPainter& painter, const QColor& color)
{
    // A rosette of twelve soft points around the centre.
    QPainterPath seal;
    constexpr int points = 12;
    // i runs from 0 to 24 in 15-degree steps, starting at the top, so the 25th point lands back on
    // the first. Even steps are tips at radius 7.6 and odd steps are valleys at 6.4, which gives
    // twelve tips.
    for (int i = 0; i <= 2 * points; ++i) {
        const qreal angle = M_PI * i / points - M_PI / 2;
        const qreal radius = i % 2 == 0 ? 7.6 : 6.4;
        const QPointF point(8 + radius * qCos(angle), 8 + radius * qSin(angle));
        if (i == 0)
            seal.moveTo(point);
        else
            seal.lineTo(point);
    }
    seal.closeSubpath();
    QPainterPath check;
    check.moveTo(4.9, 8.2);
    check.lineTo(7.1, 10.4);
    check.lineTo(11.2, 5.8);
    // The stroker turns the check's polyline into a 1.7-wide area, which is the shape subtracted
    // needs.
    QPainterPathStroker stroker;
    stroker.setWidth(1.7);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The check is cut out of the seal, so it shows whatever lies beneath.
    painter.drawPath(seal.subtracted(stroker.createStroke(check)));
}

} // namespace

QString text(DetectionReliability reliability)
{
    switch (reliability) {
    case DetectionReliability::low:
        return QStringLiteral("Affidabilità bassa");
    case DetectionReliability::medium:
        return QStringLiteral("Affidabilità media");
    case DetectionReliability::high:
        return QStringLiteral("Affidabilità alta");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

QColor color(DetectionReliability reliability, const QPalette& palette)
{
    switch (reliability) {
    case DetectionReliability::low:
        return Palette::secondaryText(palette);
    case DetectionReliability::medium:
        return Palette::color(PaletteRole::warning, palette);
    case DetectionReliability::high:
        return Palette::color(PaletteRole::running, palette);
    }
    return Palette::secondaryText(palette);
}

void paint(QPainter& painter, const QRectF& rect, DetectionReliability reliability,
           const QPalette& palette)
{
    // The shorter side keeps the icon square. For example, a 40×20 rectangle gives side 20, an
    // origin 10 in from its left edge and level with its top, and a scale of 20/16 = 1.25.
    const qreal side = qMin(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / unit, side / unit);
    const QColor tint = color(reliability, palette);
    switch (reliability) {
    case DetectionReliability::low:
        paintQuestionCircle(painter, tint);
        break;
    case DetectionReliability::medium:
        paintHalfCircle(painter, tint);
        break;
    case DetectionReliability::high:
        paintCheckSeal(painter, tint);
        break;
    }
    painter.restore();
}

} // namespace ReliabilityLook
