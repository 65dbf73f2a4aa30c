#pragma once

#include <QRect>

class QPainter;
class QPalette;

// The mark of the selected row of the app list, which the list draws instead of the desktop's
// selection highlight: a rounded slate wash inset from the row's edges, fainter while the window
// is not the active one.
namespace SelectedRowBackground {

inline constexpr int horizontalInset = 10;
inline constexpr int verticalInset = 1;
inline constexpr qreal cornerRadius = 8;

void paint(QPainter& painter, const QRect& row, bool isSelected, bool windowIsActive,
           const QPalette& palette);

} // namespace SelectedRowBackground
