#pragma once

#include <QPalette>

// The desktop colours of the two appearances, for the Fusion style: windows, fields, buttons,
// text, and the accent as the highlight and link colour (the window's tint).
namespace WindowPalettes {

[[nodiscard]] QPalette light();
[[nodiscard]] QPalette dark();
[[nodiscard]] inline QPalette forAppearance(bool dark)
{
    return dark ? WindowPalettes::dark() : light();
}

} // namespace WindowPalettes
