#pragma once

#include "core/PreferencesWatcher.h"
#include "core/Prompter.h"
#include "ui/UIContext.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class TrayMenu;
class TrayPanel;
class TraySurface;

// The program's icon in the tray while the setting showsMenuBarExtra is on, put there or taken
// away as soon as the setting changes, whoever changes it. The icon carries a dot while any app
// is active; a click opens the panel beside it, and its context menu (TrayMenu) offers the panel's
// actions for trays that report no clicks. Main thread only.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    using SurfaceFactory = std::function<std::unique_ptr<TraySurface>()>;

    // The surface is made each time the icon is put in the tray, and dropped when it is taken away.
    TrayIcon(const UIContext& context, std::shared_ptr<Prompter> prompter,
             SurfaceFactory makeSurface, QString preferencesFile = Paths::preferencesFile(),
             QObject* parent = nullptr);
    ~TrayIcon() override;

    // Reads the setting, shows the icon accordingly, and follows the setting from then on. The
    // error says why later changes are not followed (the icon stays as it is).
    [[nodiscard]] std::expected<void, FileWatchError> start();

    // The icon in the tray now; none while the setting is off.
    [[nodiscard]] TraySurface* surface() const { return m_surface.get(); }
    // Whether the icon can be seen: the setting is on and the desktop has a tray to show it.
    [[nodiscard]] bool isOnScreen() const;
    // The panel while it is open.
    [[nodiscard]] TrayPanel* panel() const;
    [[nodiscard]] TrayMenu* contextMenu() const { return m_menu.get(); }

    // Opens the panel beside the icon, or closes it when it is open.
    void togglePanel();

Q_SIGNALS:
    // "Esci da Orvane Deploy".
    void quitRequested();

private:
    void followSetting();
    void setShown(bool shown);
    void refresh(int activeCount);

    UIContext m_context;
    std::shared_ptr<Prompter> m_prompter;
    SurfaceFactory m_makeSurface;
    QString m_preferencesFile;
    PreferencesWatcher m_watcher;
    std::unique_ptr<TrayMenu> m_menu;
    std::unique_ptr<TraySurface> m_surface;
    QPointer<TrayPanel> m_panel;
};
