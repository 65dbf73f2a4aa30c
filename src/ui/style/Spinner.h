#pragma once

#include <QColor>
#include <QRectF>

#include <chrono>

class QPainter;

// The small indeterminate progress indicator: twelve spokes, the brightest turning clockwise.
namespace Spinner {

// How often a view showing a spinner should repaint it.
inline constexpr std::chrono::milliseconds frameInterval{80};

// The spoke that is brightest now, from a steady clock, so that every spinner on screen turns
// together whoever repaints it.
[[nodiscard]] int currentStep();

void paint(QPainter& painter, const QRectF& rect, const QColor& color, int step);

} // namespace Spinner
