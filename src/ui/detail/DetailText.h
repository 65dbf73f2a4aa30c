#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace DetailText {

// A label of the detail pane's values: plain text, wrapped, and selectable so that a command, an
// address or a note can be copied.
[[nodiscard]] QLabel* label(const QString& objectName, QWidget* parent);

} // namespace DetailText
