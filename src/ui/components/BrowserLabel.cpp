#include "ui/components/BrowserLabel.h"

#include "core/BrowserCatalog.h"
#include "ui/style/Icons.h"

#include <QDir>
#include <QFileInfo>

namespace BrowserLabel {

QIcon icon(BrowserCatalog& catalog, const Browser& browser)
{
    const QString name = catalog.iconName(browser);
    if (QDir::isAbsolutePath(name)) {
        // Only a regular file: the path comes from a desktop entry anyone may have written.
        if (QFileInfo(name).isFile())
            return QIcon(name);
    } else if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
        return QIcon::fromTheme(name);
    }
    return Icons::icon(Symbol::browser);
}

} // namespace BrowserLabel
