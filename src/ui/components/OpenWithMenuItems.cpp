/*
 * Fills a menu with one action per catalogue browser, each opening the URL in that browser and
 * handing a failure's alert text to onError.
 */
#include "ui/components/OpenWithMenuItems.h"

#include "core/BrowserCatalog.h"
#include "ui/components/BrowserChoice.h"
#include "ui/components/BrowserLabel.h"

#include <QMenu>
#include <QPointer>

namespace OpenWithMenuItems {

void add(QMenu* menu, BrowserCatalog& catalog, const QUrl& url,
         const std::function<void(const QString& message)>& onError)
{
    // The actions outlive this call; the guard makes one triggered after the catalogue is
    // destroyed do nothing.
    const QPointer<BrowserCatalog> guarded(&catalog);
    for (const Browser& browser : catalog.browsers()) {
        QAction* action = menu->addAction(BrowserLabel::icon(catalog, browser), browser.name);
        // The menu is the context, so the connection goes with the menu; browser, url and onError
        // are captured by value.
        QObject::connect(action, &QAction::triggered, menu, [guarded, browser, url, onError] {
            if (!guarded)
                return;
            const auto opened = guarded->open(url, browser);
            // An empty onError is allowed: the failure then goes unreported.
            if (!opened && onError)
                onError(BrowserChoice::openFailure(url, opened.error()));
        });
    }
}

} // namespace OpenWithMenuItems
