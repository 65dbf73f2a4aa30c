/*
 * Builds the tray icon's context menu and keeps it current. Each app gets a submenu, inserted
 * above a separator that is made first, followed by the open, stop-all and quit actions. The
 * submenus are remade whenever the store's apps change, and the stop-all action follows the
 * process manager's active count. The registry is loaded the first time the menu is about to show.
 */
#include "ui/tray/TrayMenu.h"

#include "core/AppStore.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "ui/main/StopAll.h"
#include "ui/tray/TrayAppMenu.h"

#include <utility>

// m_appsEnd is added in the initializer, before any other action, so it stays the menu's first
// separator and every app submenu inserted before it lands at the top.
TrayMenu::TrayMenu(const UIContext& context, std::shared_ptr<Prompter> prompter, QWidget* parent)
    : QMenu(parent)
    , m_context(context)
    , m_prompter(std::move(prompter))
    , m_appsEnd(addSeparator())
{
    setObjectName(QStringLiteral("trayMenu"));
    QAction* open = addAction(QStringLiteral("Apri Orvane Deploy"));
    open->setObjectName(QStringLiteral("trayOpenMainAction"));
    // nullopt asks the router for the main window without naming an app.
    connect(open, &QAction::triggered, this, [this] { m_context.router.show(std::nullopt); });
    m_stopAll = addAction(StopAll::title(0));
    m_stopAll->setObjectName(QStringLiteral("trayStopAllAction"));
    connect(m_stopAll, &QAction::triggered, this,
            [this] { static_cast<void>(StopAll::run(&m_context.processManager, m_prompter)); });
    addSeparator();
    QAction* quit = addAction(QStringLiteral("Esci da Orvane Deploy"));
    quit->setObjectName(QStringLiteral("trayQuitAction"));
    connect(quit, &QAction::triggered, this, &TrayMenu::quitRequested);

    // As the panel does: the menu may be the first view of the registry.
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (!m_context.store.hasLoaded())
            static_cast<void>(m_context.store.load());
    });
    connect(&context.store, &AppStore::appsChanged, this, &TrayMenu::rebuildApps);
    connect(&context.processManager, &ProcessManager::activeCountChanged, this,
            &TrayMenu::refreshStopAll);
    // The signals only report later changes, so the menu takes its current state here.
    rebuildApps();
    refreshStopAll(context.processManager.activeCount());
}

// Every submenu is remade, not patched, so their order always matches the store's list.
void TrayMenu::rebuildApps()
{
    // Later: a submenu may be what changed the apps, from inside its own action.
    for (TrayAppMenu* menu : std::as_const(m_apps)) {
        removeAction(menu->menuAction());
        menu->deleteLater();
    }
    m_apps.clear();
    const QList<AppEntry> apps = m_context.store.apps();
    for (const AppEntry& entry : apps) {
        auto* menu = new TrayAppMenu(m_context, entry, this);
        // Inserting each submenu just before the separator keeps registry order: apps A then B
        // give [A, sep], then [A, B, sep].
        insertMenu(m_appsEnd, menu);
        m_apps.append(menu);
    }
    // With no apps the separator is hidden, so the menu does not open on a bare line.
    m_appsEnd->setVisible(!m_apps.isEmpty());
}

// With zero active apps the action is disabled, and the title comes from StopAll::title, as at
// construction with 0.
void TrayMenu::refreshStopAll(int activeCount)
{
    m_stopAll->setText(StopAll::title(activeCount));
    m_stopAll->setEnabled(activeCount > 0);
}
