#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class BrowserCatalog;
class QMenu;

// One item per installed browser, in the catalogue's order, each opening the address with that
// browser. A failure to open is handed to onError with the alert's text.
namespace OpenWithMenuItems {

void add(QMenu* menu, BrowserCatalog& catalog, const QUrl& url,
         const std::function<void(const QString& message)>& onError);

} // namespace OpenWithMenuItems
