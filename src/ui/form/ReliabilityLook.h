#pragma once

#include "env/DetectionReliability.h"

#include <QColor>
#include <QString>

class QPainter;
class QPalette;
class QRectF;

// How a detected command shows how sure the detector is: a question mark in a circle (low), a
// half-filled circle (medium) or a seal with a check (high), each in its colour, and its text.
namespace ReliabilityLook {

// "Affidabilità bassa", "Affidabilità media" or "Affidabilità alta".
[[nodiscard]] QString text(DetectionReliability reliability);
// The secondary text colour, warning or running.
[[nodiscard]] QColor color(DetectionReliability reliability, const QPalette& palette);
// Draws the icon into the square centred in rect.
void paint(QPainter& painter, const QRectF& rect, DetectionReliability reliability,
           const QPalette& palette);

} // namespace ReliabilityLook
