#pragma once

#include "ui/style/Palette.h"
#include "ui/style/Symbol.h"

#include <QBrush>
#include <QIcon>
#include <QString>

class QPainter;
class QPixmap;
class QRectF;

namespace Icons {

// The freedesktop name of the symbol's monochrome icon, without the "-symbolic" suffix; empty
// for a symbol that no freedesktop icon shows.
[[nodiscard]] QString themeName(Symbol symbol);

// An icon coloured like the text of the application's palette at the moment it is drawn (so it
// follows a change of appearance), grey when disabled.
[[nodiscard]] QIcon icon(Symbol symbol);
// The same in a colour of the palette.
[[nodiscard]] QIcon icon(Symbol symbol, PaletteRole tint);

// Draws the symbol filled with the brush into the square centred in rect, for views that paint
// their own items. A gradient brush is given in the coordinates of that square, from (0, 0) to
// (side, side).
void paint(QPainter& painter, const QRectF& rect, Symbol symbol, const QBrush& brush);

// The symbol as an image of the given logical size and pixel ratio, filled with the brush.
[[nodiscard]] QPixmap pixmap(Symbol symbol, int size, qreal devicePixelRatio, const QBrush& brush);

// Whether the pictures come from the icon theme (true) or from our drawings only. Tests and the
// screenshot program pick one so that their pictures do not depend on the machine.
void setUseIconTheme(bool use);

} // namespace Icons
