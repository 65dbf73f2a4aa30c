#pragma once

#include "core/AppProcess.h"
#include "ui/style/Palette.h"

#include <QString>

// How an app's status reads and which colour marks it, wherever it is shown.
namespace StatusLook {

// "Fermo", "In esecuzione", "In arresto", "Terminata con errore (c)".
[[nodiscard]] QString text(AppProcess::Status status);
[[nodiscard]] PaletteRole role(AppProcess::Status status);

} // namespace StatusLook
