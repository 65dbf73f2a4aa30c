#pragma once

#include "ui/log/StyledLine.h"

#include <QString>
#include <QStringView>

// Terminal output as a log view draws it. Colour and font-style sequences (SGR) become styled
// runs: the 16 colours and their bright forms, 256 indexed colours, RGB colours, bold, dim,
// italic, underline and inverse. Every other escape sequence is dropped, tabs become spaces up to
// the next multiple of 8 columns, and other control characters are dropped. Each line starts in
// the plain style, as programs that colour their output close their styles before a newline.
namespace ANSIText {

inline constexpr int tabWidth = 8;

// A line without any control character comes back sharing `text`.
[[nodiscard]] StyledLine parse(const QString& text);

} // namespace ANSIText
