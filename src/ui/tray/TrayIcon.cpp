/*
 * Drives the tray icon from the show-in-tray preference. start applies the setting and begins
 * watching the preferences file, and each change of the setting creates or destroys the surface.
 * The icon and tooltip follow the count of active apps, and a click opens or closes the panel. The
 * context menu is owned by TrayIcon and handed to each new surface.
 */
#include "ui/tray/TrayIcon.h"

#include "core/GeneralSettings.h"
#include "core/ProcessManager.h"
#include "desktop/ApplicationIcon.h"
#include "ui/tray/TrayMenu.h"
#include "ui/tray/TrayPanel.h"
#include "ui/tray/TraySurface.h"

#include <utility>

TrayIcon::TrayIcon(const UIContext& context, std::shared_ptr<Prompter> prompter,
                   SurfaceFactory makeSurface, QString preferencesFile, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_prompter(std::move(prompter))
    , m_makeSurface(std::move(makeSurface))
    , m_preferencesFile(std::move(preferencesFile))
    , m_watcher(m_preferencesFile)
    , m_menu(std::make_unique<TrayMenu>(m_context, m_prompter))
{
    connect(m_menu.get(), &TrayMenu::quitRequested, this, &TrayIcon::quitRequested);
    connect(&m_watcher, &PreferencesWatcher::changed, this, &TrayIcon::followSetting);
    connect(&context.processManager, &ProcessManager::activeCountChanged, this, &TrayIcon::refresh);
}

TrayIcon::~TrayIcon()
{
    // The panel is created without a parent, so nothing else deletes it; if the QPointer is
    // already null, the delete does nothing.
    delete m_panel.data();
}

TrayPanel* TrayIcon::panel() const
{
    return m_panel;
}

bool TrayIcon::isOnScreen() const
{
    return m_surface && m_surface->isInTray();
}

std::expected<void, FileWatchError> TrayIcon::start()
{
    // Applied before watching starts, so the tray reflects the current setting even if the watcher
    // fails to start.
    followSetting();
    return m_watcher.start();
}

void TrayIcon::followSetting()
{
    // The preferences are read afresh from the file at every change notice.
    setShown(GeneralSettings(Preferences(m_preferencesFile)).showsMenuBarExtra());
}

void TrayIcon::setShown(bool shown)
{
    // Showing an icon already shown, or hiding one already hidden, does nothing, so repeated
    // notices never recreate the surface.
    if (shown == static_cast<bool>(m_surface))
        return;
    if (!shown) {
        // The panel is placed beside the surface, so it goes away with it.
        delete m_panel.data();
        m_surface.reset();
        return;
    }
    m_surface = m_makeSurface();
    m_surface->setContextMenu(m_menu.get());
    connect(m_surface.get(), &TraySurface::clicked, this, &TrayIcon::togglePanel);
    // The icon and tooltip are set before the surface becomes visible, so it never appears blank.
    refresh(m_context.processManager.activeCount());
    m_surface->setVisible(true);
}

void TrayIcon::refresh(int activeCount)
{
    if (!m_surface)
        return;
    m_surface->setIcon(ApplicationIcon::trayIcon(
        activeCount > 0 ? ApplicationIcon::TrayState::active : ApplicationIcon::TrayState::idle));
    m_surface->setToolTip(TrayPanel::accessibleLabel(activeCount));
}

void TrayIcon::togglePanel()
{
    // A click while the panel is open closes it; the next click builds a new one.
    if (m_panel) {
        m_panel->close();
        return;
    }
    if (!m_surface)
        return;
    // Unparented, so it is freed only by the destructor or by hiding the tray.
    m_panel = new TrayPanel(m_context, m_prompter);
    connect(m_panel, &TrayPanel::quitRequested, this, &TrayIcon::quitRequested);
    m_panel->popUpBeside(m_surface->geometry());
}
