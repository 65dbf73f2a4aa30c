/*
 * Draws each symbol as black vector shapes on a grid 16 units square. draw turns on antialiasing,
 * sets a black brush and no pen, then hands the symbol to inline code or a helper. Helpers that
 * call drawEllipse or drawRoundedRect rely on that brush and empty pen, so they must run after
 * draw's setup. Shapes are either stroked with round caps and joins, or built as filled paths with
 * cut-outs made by subtracting stroked outlines. The painter's state is not restored afterwards.
 */
#include "ui/style/SymbolDrawings.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <numbers>

namespace {

// Default stroke width, 1.5 units on the 16-unit grid.
constexpr qreal line = 1.5;

QPen pen(qreal width = line)
{
    // Round caps and joins soften every line end and corner; the same pen also feeds
    // QPainterPathStroker wherever an outline is turned into a fillable area.
    return QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void stroke(QPainter& painter, const QPainterPath& path, qreal width = line)
{
    painter.strokePath(path, pen(width));
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Closing the subpath adds the edge back to the first point, so a stroke of the result draws
    // every side.
    path.closeSubpath();
    return path;
}

// A clockwise arc round the centre that leaves a gap at the top right, with its arrow head.
QPainterPath circularArrow(const QPointF& centre, qreal radius)
{
    QPainterPath path;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // arcMoveTo places the start at 60°, which Qt measures counter-clockwise from three o'clock,
    // without drawing a line from the origin; the 280° sweep leaves 80° open between 340° and 60°.
    path.arcMoveTo(box, 60);
    path.arcTo(box, 60, 280);
    return path;
}

QPainterPath circularArrowHead(const QPointF& centre, qreal radius)
{
    const qreal angle = 60 * std::numbers::pi / 180;
    // The tip is the arc's starting point at 60°, and y is subtracted because screen y grows
    // downward; for restart, radius 5.5 round (8, 8.5) gives (10.75, 3.74).
    const QPointF tip(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
    // The three corners are fixed offsets from the tip, so the head keeps its size whatever the
    // radius.
    return polygon({tip + QPointF(-2.6, -1.6), tip + QPointF(1.6, 0.6), tip + QPointF(-1.4, 2.6)});
}

void drawTriangleWarning(QPainter& painter)
{
    QPainterPath body = polygon({{8, 1.5}, {15.2, 14.2}, {0.8, 14.2}});
    QPainterPathStroker rounder(pen(1.2));
    // Uniting the triangle with its own stroke grows it by 0.6 on every side and rounds its
    // corners through the round join.
    body = body.united(rounder.createStroke(body));
    QPainterPath mark;
    mark.addRoundedRect(QRectF(7.1, 5.2, 1.8, 5), 0.9, 0.9);
    mark.addEllipse(QPointF(8, 12.1), 1.05, 1.05);
    // Subtracting the bar and the dot cuts the exclamation mark out as holes rather than painting
    // it.
    painter.fillPath(body.subtracted(mark), Qt::black);
}

void drawAppStack(QPainter& painter)
{
    // Three flat layers seen from above, the top one filled.
    const auto layer = [](qreal y) {
        // Each layer is a diamond 13 wide and 6.4 tall, starting at y; only the top one, at 0.8,
        // is drawn, and it is filled.
        return polygon({{8, y}, {14.5, y + 3.2}, {8, y + 6.4}, {1.5, y + 3.2}});
    };
    QPainterPath lower;
    // The lower layers appear only as open V lines under the filled top, 2.7 apart, each as deep
    // as the lower half of the diamond.
    lower.moveTo(1.5, 9.6);
    lower.lineTo(8, 12.8);
    lower.lineTo(14.5, 9.6);
    QPainterPath middle;
    middle.moveTo(1.5, 6.9);
    middle.lineTo(8, 10.1);
    middle.lineTo(14.5, 6.9);
    painter.fillPath(layer(0.8), Qt::black);
    stroke(painter, middle);
    stroke(painter, lower);
}

void drawBox(QPainter& painter)
{
    QPainterPath outline =
        polygon({{8, 1.5}, {14, 4.5}, {14, 11.5}, {8, 14.5}, {2, 11.5}, {2, 4.5}});
    QPainterPath inner;
    inner.moveTo(2, 4.5);
    inner.lineTo(8, 7.5);
    inner.lineTo(14, 4.5);
    inner.moveTo(8, 7.5);
    inner.lineTo(8, 14.5);
    // Joins the midpoints of two opposite edges of the top face.
    inner.moveTo(5, 3);
    inner.lineTo(11, 6);
    stroke(painter, outline);
    stroke(painter, inner);
}

void drawSliders(QPainter& painter)
{
    QPainterPath lines;
    for (const qreal y : {3.5, 8.0, 12.5}) {
        lines.moveTo(2, y);
        lines.lineTo(14, y);
    }
    stroke(painter, lines);
    for (const QPointF knob : {QPointF(10.5, 3.5), QPointF(5.5, 8), QPointF(9, 12.5)})
        painter.drawEllipse(knob, 2.1, 2.1);
}

void drawTerminal(QPainter& painter)
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    QPainterPath prompt;
    prompt.moveTo(4.5, 6);
    prompt.lineTo(6.8, 8);
    prompt.lineTo(4.5, 10);
    // The prompt is a > from (4.5, 6) to (4.5, 10), followed by an underscore on its baseline.
    prompt.moveTo(8.5, 10.5);
    prompt.lineTo(11.5, 10.5);
    stroke(painter, frame);
    stroke(painter, prompt);
}

void drawFolder(QPainter& painter)
{
    QPainterPath outline;
    outline.moveTo(1.5, 4);
    // The tab rises on the left between x 1.5 and 7.5, and each quadratic corner rounds with a 1.5
    // radius.
    outline.quadTo(1.5, 2.5, 3, 2.5);
    outline.lineTo(6, 2.5);
    outline.lineTo(7.5, 4.2);
    outline.lineTo(13, 4.2);
    outline.quadTo(14.5, 4.2, 14.5, 5.7);
    outline.lineTo(14.5, 12);
    outline.quadTo(14.5, 13.5, 13, 13.5);
    outline.lineTo(3, 13.5);
    outline.quadTo(1.5, 13.5, 1.5, 12);
    outline.closeSubpath();
    QPainterPath tab;
    tab.moveTo(1.5, 6.5);
    tab.lineTo(14.5, 6.5);
    stroke(painter, outline);
    stroke(painter, tab);
}

void drawReveal(QPainter& painter)
{
    QPainterPath frame;
    // The frame runs from (7, 2.5) round to (13.5, 9), leaving the top right corner open for the
    // arrow.
    frame.moveTo(7, 2.5);
    frame.lineTo(4, 2.5);
    frame.quadTo(2.5, 2.5, 2.5, 4);
    frame.lineTo(2.5, 12);
    frame.quadTo(2.5, 13.5, 4, 13.5);
    frame.lineTo(12, 13.5);
    frame.quadTo(13.5, 13.5, 13.5, 12);
    frame.lineTo(13.5, 9);
    QPainterPath arrow;
    // A diagonal shaft to the corner, then the two sides of its head meeting at (13.5, 2.5).
    arrow.moveTo(7.5, 8.5);
    arrow.lineTo(13.5, 2.5);
    arrow.moveTo(9.5, 2.5);
    arrow.lineTo(13.5, 2.5);
    arrow.lineTo(13.5, 6.5);
    stroke(painter, frame);
    stroke(painter, arrow);
}

void drawKey(QPainter& painter)
{
    QPainterPath bow;
    bow.addEllipse(QPointF(4.5, 8), 3, 3);
    QPainterPath shaft;
    shaft.moveTo(7.5, 8);
    shaft.lineTo(14.5, 8);
    // Two teeth hang from the shaft, at x 12.5 (2.5 long) and at x 10.2 (2 long).
    shaft.moveTo(12.5, 8);
    shaft.lineTo(12.5, 10.5);
    shaft.moveTo(10.2, 8);
    shaft.lineTo(10.2, 10);
    stroke(painter, bow);
    stroke(painter, shaft);
}

void drawLog(QPainter& painter)
{
    QPainterPath lines;
    for (const auto& [y, end] : {std::pair{3.0, 13.5}, {6.5, 11.0}, {10.0, 8.5}}) {
        lines.moveTo(2.5, y);
        lines.lineTo(end, y);
    }
    // The bottom line stops at 7.5, short of the triangle that starts at 10.5; the triangle
    // reaches y 16, the lower edge of the grid.
    lines.moveTo(2.5, 13.5);
    lines.lineTo(7.5, 13.5);
    stroke(painter, lines);
    painter.fillPath(polygon({{10.5, 11}, {14.5, 13.5}, {10.5, 16}}), Qt::black);
}

void drawGear(QPainter& painter)
{
    QPainterPath gear;
    gear.addEllipse(QPointF(8, 8), 5, 5);
    for (int tooth = 0; tooth < 8; ++tooth) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(6.6, 0.8, 2.8, 3.6), 0.8, 0.8);
        QTransform turn;
        // Translating to the centre, rotating and translating back turns each bar about (8, 8);
        // tooth 2 turns 90° and points right.
        turn.translate(8, 8);
        turn.rotate(tooth * 45);
        turn.translate(-8, -8);
        // Each bar spans y 0.8 to 4.4 and overlaps the disc, whose top is at y 3, so the union has
        // no seams.
        gear = gear.united(turn.map(bar));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(8, 8), 2.2, 2.2);
    // The hole is cut only after all eight teeth have been merged.
    painter.fillPath(gear.subtracted(hole), Qt::black);
}

// A four-pointed star with concave sides.
QPainterPath sparkle(const QPointF& centre, qreal radius)
{
    // The control points lie on the diagonals at 0.22 of the radius and pull each side inward;
    // radius 5.8 gives a waist of 1.276.
    const qreal waist = radius * 0.22;
    QPainterPath path;
    path.moveTo(centre + QPointF(0, -radius));
    path.quadTo(centre + QPointF(waist, -waist), centre + QPointF(radius, 0));
    path.quadTo(centre + QPointF(waist, waist), centre + QPointF(0, radius));
    path.quadTo(centre + QPointF(-waist, waist), centre + QPointF(-radius, 0));
    path.quadTo(centre + QPointF(-waist, -waist), centre + QPointF(0, -radius));
    path.closeSubpath();
    return path;
}

void drawRadioWaves(QPainter& painter)
{
    painter.drawEllipse(QPointF(8, 8), 1.8, 1.8);
    QPainterPath waves;
    for (const qreal radius : {4.2, 7.0}) {
        const QRectF box(8 - radius, 8 - radius, 2 * radius, 2 * radius);
        // arcMoveTo starts a new subpath for each arc, so no line joins the right and left pairs;
        // the arcs span −40° to 40° and 140° to 220°.
        waves.arcMoveTo(box, -40);
        waves.arcTo(box, -40, 80);
        waves.arcMoveTo(box, 140);
        waves.arcTo(box, 140, 80);
    }
    stroke(painter, waves);
}

// Scales the three fixed points, then shifts them; at scale 0.7 and offset (2.5, 2.4) the corner
// (6.4, 11.8) lands at (6.98, 10.66).
QPainterPath checkmarkPath(qreal scale, const QPointF& offset)
{
    QPainterPath path;
    path.moveTo(offset + QPointF(3.2, 8.6) * scale);
    path.lineTo(offset + QPointF(6.4, 11.8) * scale);
    path.lineTo(offset + QPointF(12.8, 4.6) * scale);
    return path;
}

QPainterPath eyeOutline()
{
    QPainterPath path;
    path.moveTo(1.2, 8);
    // Two quadratics with control points at y −0.4 and 16.4 peak at y 3.8 and 12.2, giving a lens
    // 8.4 tall.
    path.quadTo(8, -0.4, 14.8, 8);
    path.quadTo(8, 16.4, 1.2, 8);
    path.closeSubpath();
    return path;
}

void drawEye(QPainter& painter, bool crossed)
{
    QPainterPathStroker outlineStroke(pen());
    // The outline is turned into an area here so that boolean operations with the pupil and the
    // slash can follow.
    QPainterPath picture = outlineStroke.createStroke(eyeOutline());
    QPainterPath pupil;
    pupil.addEllipse(QPointF(8, 8), 2.6, 2.6);
    picture = picture.united(pupil);
    if (crossed) {
        QPainterPath slash;
        slash.moveTo(2.5, 1.8);
        slash.lineTo(13.5, 14.2);
        // A gap on either side of the line keeps it readable over the eye.
        picture = picture.subtracted(QPainterPathStroker(pen(3.6)).createStroke(slash));
        // The 3.6-wide cut, filled again by the 1.5-wide line, leaves 1.05 clear on each side of
        // the slash.
        picture = picture.united(QPainterPathStroker(pen()).createStroke(slash));
    }
    painter.fillPath(picture, Qt::black);
}

void drawCopy(QPainter& painter)
{
    QPainterPath back;
    back.addRoundedRect(QRectF(1.8, 1.8, 8.6, 9.6), 1.8, 1.8);
    QPainterPath front;
    front.addRoundedRect(QRectF(5.6, 4.6, 8.6, 9.6), 1.8, 1.8);
    QPainterPathStroker outline(pen());
    // The back outline loses whatever lies under the front card, so the front seems to sit on top;
    // the front's own outline is then added.
    QPainterPath picture = outline.createStroke(back).subtracted(front);
    picture = picture.united(outline.createStroke(front));
    painter.fillPath(picture, Qt::black);
}

void drawEdit(QPainter& painter)
{
    QPainterPath frame;
    // The page's frame is left open from (8, 2.5) round to (13.5, 8), the corner where the pencil
    // lies.
    frame.moveTo(8, 2.5);
    frame.lineTo(4, 2.5);
    frame.quadTo(2.5, 2.5, 2.5, 4);
    frame.lineTo(2.5, 12);
    frame.quadTo(2.5, 13.5, 4, 13.5);
    frame.lineTo(12, 13.5);
    frame.quadTo(13.5, 13.5, 13.5, 12);
    frame.lineTo(13.5, 8);
    stroke(painter, frame);
    // The pencil, lying from the bottom left to the top right, its tip on the page.
    painter.fillPath(polygon({{12.6, 1.2}, {14.8, 3.4}, {9, 9.2}, {6.2, 9.8}, {6.8, 7}}),
                     Qt::black);
}

// The ring of radius 6.5 shared by the question, minus and cross circles, each of which strokes it
// at 1.3.
QPainterPath ringPath()
{
    QPainterPath ring;
    ring.addEllipse(QPointF(8, 8), 6.5, 6.5);
    return ring;
}

void drawErrorOctagon(QPainter& painter)
{
    QPolygonF corners;
    for (int i = 0; i < 8; ++i) {
        // Corners start at 22.5° and step by 45°, so the octagon's flat edges face up, down, left
        // and right; radius 7.3 puts the first corner at (14.74, 10.79).
        const qreal angle = (22.5 + 45 * i) * std::numbers::pi / 180;
        corners << QPointF(8 + 7.3 * std::cos(angle), 8 + 7.3 * std::sin(angle));
    }
    QPainterPath body;
    body.addPolygon(corners);
    body.closeSubpath();
    QPainterPath cross;
    cross.moveTo(5.3, 5.3);
    cross.lineTo(10.7, 10.7);
    cross.moveTo(10.7, 5.3);
    cross.lineTo(5.3, 10.7);
    QPainterPathStroker crossStroke(pen(1.7));
    // The cross is cut out of the filled octagon rather than drawn over it.
    painter.fillPath(body.subtracted(crossStroke.createStroke(cross)), Qt::black);
}

void drawQuestionCircle(QPainter& painter)
{
    stroke(painter, ringPath(), 1.3);
    QPainterPath hook;
    hook.moveTo(5.9, 6.2);
    // The first cubic draws the top arc of the hook, and the second brings it down to (8, 9.6),
    // above the dot at y 11.9.
    hook.cubicTo(5.9, 3.6, 10.3, 3.6, 10.3, 6.2);
    hook.cubicTo(10.3, 7.8, 8, 7.9, 8, 9.6);
    stroke(painter, hook, 1.5);
    painter.drawEllipse(QPointF(8, 11.9), 0.95, 0.95);
}

void drawLock(QPainter& painter)
{
    // The body is filled through draw's brush; the shackle ends at y 7.2, just inside the body's
    // top at 7, so the two meet without a gap.
    painter.drawRoundedRect(QRectF(3, 7, 10, 7.5), 1.6, 1.6);
    QPainterPath shackle;
    shackle.moveTo(5.3, 7.2);
    shackle.lineTo(5.3, 5.2);
    shackle.cubicTo(5.3, 1.6, 10.7, 1.6, 10.7, 5.2);
    shackle.lineTo(10.7, 7.2);
    stroke(painter, shackle, 1.6);
}

} // namespace

namespace SymbolDrawings {

void draw(QPainter& painter, Symbol symbol)
{
    // The brush and the empty pen serve the helpers' drawEllipse and drawRoundedRect calls;
    // fillPath and strokePath bring their own colour.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    // There is no default branch: a value outside the enumerators draws nothing, yet the painter
    // settings above have already changed.
    switch (symbol) {
    case Symbol::play: {
        QPainterPath triangle = polygon({{4.5, 2.5}, {13.5, 8}, {4.5, 13.5}});
        QPainterPathStroker rounder(pen(1.4));
        // Uniting the triangle with its own 1.4-wide stroke grows it by 0.7 and rounds its
        // corners.
        painter.fillPath(triangle.united(rounder.createStroke(triangle)), Qt::black);
        break;
    }
    case Symbol::stop:
        painter.drawRoundedRect(QRectF(3, 3, 10, 10), 2, 2);
        break;
    case Symbol::restart:
        stroke(painter, circularArrow({8, 8.5}, 5.5));
        painter.fillPath(circularArrowHead({8, 8.5}, 5.5), Qt::black);
        break;
    case Symbol::trash: {
        QPainterPath path;
        path.moveTo(2, 4);
        path.lineTo(14, 4);
        path.moveTo(6, 4);
        path.lineTo(6.5, 2);
        path.lineTo(9.5, 2);
        path.lineTo(10, 4);
        path.moveTo(3.5, 4);
        path.lineTo(4.5, 14);
        path.lineTo(11.5, 14);
        path.lineTo(12.5, 4);
        path.moveTo(6.5, 6.5);
        path.lineTo(6.8, 11.5);
        path.moveTo(9.5, 6.5);
        path.lineTo(9.2, 11.5);
        stroke(painter, path);
        break;
    }
    case Symbol::browser: {
        QPainterPath ring;
        ring.addEllipse(QPointF(8, 8), 6.5, 6.5);
        stroke(painter, ring);
        // Of the needle's two halves, the upper one is filled and the lower one only outlined, at
        // width 1.0.
        painter.fillPath(polygon({{11.2, 4.8}, {9.1, 9.1}, {6.9, 6.9}}), Qt::black);
        QPainterPath lower = polygon({{4.8, 11.2}, {6.9, 6.9}, {9.1, 9.1}});
        stroke(painter, lower, 1.0);
        break;
    }
    case Symbol::globe: {
        QPainterPath path;
        path.addEllipse(QPointF(8, 8), 6.5, 6.5);
        // A second ellipse, 2.8 across and as tall as the ring, and a horizontal line through the
        // centre complete the globe.
        path.addEllipse(QPointF(8, 8), 2.8, 6.5);
        path.moveTo(1.5, 8);
        path.lineTo(14.5, 8);
        stroke(painter, path, 1.2);
        break;
    }
    case Symbol::plus: {
        QPainterPath path;
        path.moveTo(8, 2.5);
        path.lineTo(8, 13.5);
        path.moveTo(2.5, 8);
        path.lineTo(13.5, 8);
        stroke(painter, path, 1.8);
        break;
    }
    case Symbol::stopCircle: {
        QPainterPath ring;
        ring.addEllipse(QPointF(8, 8), 6.5, 6.5);
        stroke(painter, ring);
        painter.drawRoundedRect(QRectF(5.5, 5.5, 5, 5), 1, 1);
        break;
    }
    case Symbol::appStack:
        drawAppStack(painter);
        break;
    case Symbol::box:
        drawBox(painter);
        break;
    case Symbol::warning:
        drawTriangleWarning(painter);
        break;
    case Symbol::sliders:
        drawSliders(painter);
        break;
    case Symbol::terminal:
        drawTerminal(painter);
        break;
    case Symbol::folder:
        drawFolder(painter);
        break;
    case Symbol::reveal:
        drawReveal(painter);
        break;
    case Symbol::key:
        drawKey(painter);
        break;
    case Symbol::restartCircle: {
        QPainterPath disc;
        // The arrow is stroked into an area, joined to its head and cut out of a disc of radius
        // 7.5, so it shows as a hole.
        disc.addEllipse(QPointF(8, 8), 7.5, 7.5);
        QPainterPathStroker arrowStroke(pen(1.5));
        QPainterPath arrow = arrowStroke.createStroke(circularArrow({8, 8.3}, 3.9));
        arrow = arrow.united(circularArrowHead({8, 8.3}, 3.9));
        painter.fillPath(disc.subtracted(arrow), Qt::black);
        break;
    }
    case Symbol::close: {
        QPainterPath path;
        path.moveTo(3.5, 3.5);
        path.lineTo(12.5, 12.5);
        path.moveTo(12.5, 3.5);
        path.lineTo(3.5, 12.5);
        stroke(painter, path, 1.7);
        break;
    }
    case Symbol::notes: {
        QPainterPath path;
        for (const auto& [y, end] :
             {std::pair{3.0, 14.0}, {6.5, 10.5}, {10.0, 14.0}, {13.5, 9.0}}) {
            path.moveTo(2, y);
            path.lineTo(end, y);
        }
        stroke(painter, path);
        break;
    }
    case Symbol::log:
        drawLog(painter);
        break;
    case Symbol::search: {
        QPainterPath path;
        path.addEllipse(QPointF(6.8, 6.8), 4.6, 4.6);
        path.moveTo(10.2, 10.2);
        path.lineTo(14, 14);
        stroke(painter, path, 1.7);
        break;
    }
    case Symbol::chevronDown: {
        QPainterPath path;
        path.moveTo(3.5, 6);
        path.lineTo(8, 10.5);
        path.lineTo(12.5, 6);
        stroke(painter, path, 1.8);
        break;
    }
    case Symbol::chevronUp: {
        QPainterPath path;
        path.moveTo(3.5, 10);
        path.lineTo(8, 5.5);
        path.lineTo(12.5, 10);
        stroke(painter, path, 1.8);
        break;
    }
    case Symbol::settings:
        drawGear(painter);
        break;
    case Symbol::sparkles:
        // A large star at (6.8, 9.2) and a small one at (12.6, 3.4), merged into one path and
        // filled together.
        painter.fillPath(sparkle({6.8, 9.2}, 5.8).united(sparkle({12.6, 3.4}, 2.6)), Qt::black);
        break;
    case Symbol::radioWaves:
        drawRadioWaves(painter);
        break;
    case Symbol::checkmark:
        stroke(painter, checkmarkPath(1.0, {}), 1.8);
        break;
    case Symbol::checkmarkCircle: {
        QPainterPath disc;
        disc.addEllipse(QPointF(8, 8), 7.2, 7.2);
        // The checkmark, shrunk to 0.7 and shifted, sits inside the disc of radius 7.2 and is cut
        // out of it.
        const QPainterPath mark =
            QPainterPathStroker(pen(1.7)).createStroke(checkmarkPath(0.7, {2.5, 2.4}));
        painter.fillPath(disc.subtracted(mark), Qt::black);
        break;
    }
    case Symbol::eye:
        drawEye(painter, false);
        break;
    case Symbol::eyeSlash:
        drawEye(painter, true);
        break;
    case Symbol::copy:
        drawCopy(painter);
        break;
    case Symbol::plusCircle: {
        QPainterPath ring;
        ring.addEllipse(QPointF(8, 8), 6.5, 6.5);
        // The plus is added to the ring's own path, so a single stroke draws both.
        ring.moveTo(8, 4.8);
        ring.lineTo(8, 11.2);
        ring.moveTo(4.8, 8);
        ring.lineTo(11.2, 8);
        stroke(painter, ring);
        break;
    }
    case Symbol::edit:
        drawEdit(painter);
        break;
    case Symbol::errorOctagon:
        drawErrorOctagon(painter);
        break;
    case Symbol::unknownLine:
        drawQuestionCircle(painter);
        break;
    case Symbol::lock:
        drawLock(painter);
        break;
    case Symbol::minusCircle: {
        QPainterPath bar;
        bar.moveTo(4.8, 8);
        bar.lineTo(11.2, 8);
        stroke(painter, ringPath(), 1.3);
        stroke(painter, bar, 1.6);
        break;
    }
    case Symbol::xmarkCircle: {
        QPainterPath cross;
        cross.moveTo(5.6, 5.6);
        cross.lineTo(10.4, 10.4);
        cross.moveTo(10.4, 5.6);
        cross.lineTo(5.6, 10.4);
        stroke(painter, ringPath(), 1.3);
        stroke(painter, cross, 1.5);
        break;
    }
    }
}

} // namespace SymbolDrawings
