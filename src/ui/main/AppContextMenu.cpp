/*
 * Builds a fresh menu for one app's row, with each action's enabled state taken from the status,
 * the address resolution and the requests. Each handler is connected with the menu as its context,
 * so it lives only as long as the menu. The manager, guard, catalog and window are held through
 * QPointer, so an action fired after any of them is gone does nothing. The entry, URL and
 * callbacks are captured by value, and each callback is checked before it is called.
 */
#include "ui/main/AppContextMenu.h"

#include "core/BrowserCatalog.h"
#include "core/PortGuard.h"
#include "core/ProcessManager.h"
#include "ui/UIContext.h"
#include "ui/components/BrowserChoice.h"
#include "ui/components/OpenWithMenuItems.h"
#include "ui/components/UserStartAction.h"
#include "ui/style/Icons.h"

#include <QMenu>
#include <QPointer>

namespace AppContextMenu {

QMenu* build(const UIContext& context, const AppEntry& entry, AppProcess::Status status,
             const std::optional<URLResolution>& resolution, const Requests& requests,
             QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("appContextMenu"));
    const bool running = status.kind == AppProcess::Status::Kind::running;
    const QPointer<ProcessManager> manager(&context.processManager);
    const QPointer<PortGuard> guard(context.portGuard);

    QAction* start = menu->addAction(Icons::icon(Symbol::play), QStringLiteral("Avvia"));
    start->setObjectName(QStringLiteral("startAction"));
    // Start needs the app not active and a port guard present. With a null guard, the QPointer
    // stays null and the action stays disabled.
    start->setEnabled(!status.isActive() && guard);
    // The window the start is shown against may close before the click, hence a QPointer and a
    // null when no parent was given.
    const QPointer<QObject> window(parent ? parent->window() : nullptr);
    QObject::connect(start, &QAction::triggered, menu, [guard, entry, window] {
        if (guard)
            static_cast<void>(UserStartAction::start(*guard, entry, window));
    });

    QAction* stop = menu->addAction(Icons::icon(Symbol::stop), QStringLiteral("Arresta"));
    stop->setObjectName(QStringLiteral("stopAction"));
    stop->setEnabled(running);
    // Only the id is captured, because stopping needs nothing else from the entry.
    QObject::connect(stop, &QAction::triggered, menu, [manager, id = entry.id] {
        if (manager)
            manager->stop(id);
    });

    QAction* restart = menu->addAction(Icons::icon(Symbol::restart), QStringLiteral("Riavvia"));
    restart->setObjectName(QStringLiteral("restartAction"));
    restart->setEnabled(running);
    // Restart takes the whole entry, unlike stop, since it is handed to the manager as it stands.
    QObject::connect(restart, &QAction::triggered, menu, [manager, entry] {
        if (manager)
            manager->restart(entry);
    });
    menu->addSeparator();

    // The browser items appear only when a resolution exists and yields a URL. Otherwise the menu
    // goes straight from restart to edit, with a single separator.
    const std::optional<QUrl> url = resolution ? resolution->url() : std::nullopt;
    if (url) {
        const QPointer<BrowserCatalog> catalog(&context.browsers);
        QAction* open = menu->addAction(QStringLiteral("Apri nel browser"));
        open->setObjectName(QStringLiteral("openAction"));
        QObject::connect(open, &QAction::triggered, menu,
                         [catalog, entry, url = *url, showError = requests.showError] {
                             if (!catalog)
                                 return;
                             const auto opened = BrowserChoice::open(*catalog, entry, url);
                             if (!opened && showError)
                                 showError(BrowserChoice::openFailure(url, opened.error()));
                         });
        QMenu* openWith = menu->addMenu(QStringLiteral("Apri con"));
        openWith->setObjectName(QStringLiteral("openWithMenu"));
        OpenWithMenuItems::add(openWith, context.browsers, *url, requests.showError);
        // The submenu shows but is disabled when `OpenWithMenuItems` added no item to it.
        openWith->setEnabled(!openWith->isEmpty());
        menu->addSeparator();
    }

    QAction* edit = menu->addAction(QStringLiteral("Modifica…"));
    edit->setObjectName(QStringLiteral("editAction"));
    // Edit is enabled from `canEdit` alone, and its handler still does nothing when no `edit`
    // callback was given.
    edit->setEnabled(requests.canEdit);
    QObject::connect(edit, &QAction::triggered, menu, [entry, editApp = requests.edit] {
        if (editApp)
            editApp(entry);
    });
    menu->addSeparator();

    QAction* remove =
        menu->addAction(Icons::icon(Symbol::trash, PaletteRole::stop), QStringLiteral("Elimina…"));
    remove->setObjectName(QStringLiteral("deleteAction"));
    // Delete is always enabled. Any confirmation happens in the `remove` callback.
    QObject::connect(remove, &QAction::triggered, menu, [entry, removeApp = requests.remove] {
        if (removeApp)
            removeApp(entry);
    });
    return menu;
}

} // namespace AppContextMenu
