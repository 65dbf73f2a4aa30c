#pragma once

#include "core/Browser.h"

#include <QIcon>

class BrowserCatalog;

// A browser as menus show it: its name with its application icon.
namespace BrowserLabel {

// The icon its desktop entry names (a theme icon or a file), or a generic browser picture.
[[nodiscard]] QIcon icon(BrowserCatalog& catalog, const Browser& browser);

} // namespace BrowserLabel
