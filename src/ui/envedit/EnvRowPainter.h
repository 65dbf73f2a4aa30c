#pragma once

#include "ui/envedit/EnvRowLayout.h"

#include <QString>
#include <QStringView>

class EnvTableModel;
class QPainter;
class QPalette;
class QRect;

// Draws the rows of the .env table, each by its kind, from the model's state and the row's
// layout. Texts are cut to what a row can show before they are measured, so a line of any length
// costs the same to draw.
namespace EnvRowPainter {

// Where the pointer is, for the hover and pressed looks of a row's buttons.
struct Pointer
{
    EnvRowPart hovered = EnvRowPart::none;
    EnvRowPart pressed = EnvRowPart::none;
};

// The longest text a row measures: far more than the widest screen shows.
inline constexpr qsizetype displayedCharacters = 1024;
// Space between a field's edge and its text; the editors keep the same.
inline constexpr int fieldTextInset = 8;

void paintRow(QPainter& painter, const EnvRowLayout& layout, const EnvTableModel& model, int row,
              const EnvRowMetrics& metrics, const QPalette& palette, const Pointer& pointer);

// The rounded, faintly filled shape behind a value.
void paintField(QPainter& painter, const QRect& rect, const QPalette& palette);

// What stands in a masked field for a value: one bullet per character, as a masked editor shows.
[[nodiscard]] QString bullets(QStringView value);

// The first line of a multiline value that has text, followed by " …".
[[nodiscard]] QString multilineSummary(QStringView value);

} // namespace EnvRowPainter
