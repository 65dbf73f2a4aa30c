/*
 * Paints the selected row's rounded wash, at 60% of the painter's opacity while the window is
 * inactive; save and restore keep the hint and the opacity from reaching the caller.
 */
#include "ui/style/SelectedRowBackground.h"

#include "ui/style/Glass.h"
#include "ui/style/Palette.h"

#include <QPainter>

namespace SelectedRowBackground {

void paint(QPainter& painter, const QRect& row, bool isSelected, bool windowIsActive,
           const QPalette& palette)
{
    if (!isSelected)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * (windowIsActive ? 1.0 : 0.6));
    const QRectF shape =
        QRectF(row).adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
    painter.fillPath(Glass::roundedRect(shape, cornerRadius),
                     Palette::color(PaletteRole::slateWash, palette));
    painter.restore();
}

} // namespace SelectedRowBackground
