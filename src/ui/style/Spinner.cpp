/*
 * Derives the head spoke from a steady clock and draws twelve rotated spokes whose opacity falls
 * off behind that head.
 */
#include "ui/style/Spinner.h"

#include <QPainter>

namespace {

constexpr int spokes = 12;

} // namespace

namespace Spinner {

int currentStep()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Counts whole 80 ms intervals since the clock's epoch and wraps at twelve, so the head moves
    // on one spoke per interval.
    return static_cast<int>((now / frameInterval) % spokes);
}

void paint(QPainter& painter, const QRectF& rect, const QColor& color, int step)
{
    const qreal side = qMin(rect.width(), rect.height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke at `step` is the head; the ones behind it fade.
        const int behind = (step - spoke + spokes) % spokes;
        QColor shade = color;
        shade.setAlphaF(color.alphaF() * (1.0 - behind * 0.07));
        painter.setPen(QPen(shade, qMax(1.0, side / 9), Qt::SolidLine, Qt::RoundCap));
        // The line stops side/18 short of the edge, which is half the pen width when the width is
        // side/9 (for a side of 9 or more), so the round cap stays inside the square.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + side / 18));
        painter.rotate(360.0 / spokes);
    }
    painter.restore();
}

} // namespace Spinner
