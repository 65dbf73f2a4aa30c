#pragma once

#include "ui/style/Symbol.h"

#include <QtGlobal>

class QPainter;

namespace SymbolDrawings {

// The unit square the drawings are made in; the painter maps it onto the target.
inline constexpr qreal gridSize = 16;

// Draws the symbol in opaque black on the 16 x 16 grid; callers colour it afterwards.
void draw(QPainter& painter, Symbol symbol);

} // namespace SymbolDrawings
