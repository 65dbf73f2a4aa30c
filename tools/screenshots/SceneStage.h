#pragma once

#include "core/AppEntry.h"
#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/HeadlessPrompter.h"
#include "core/OrphanMonitor.h"
#include "core/PortGuard.h"
#include "core/PortWatch.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "env/AppAddresses.h"
#include "env/EnvEditorRegistry.h"
#include "stack/ReadinessTracker.h"
#include "ui/UIContext.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The world a scene pictures: the program's real objects over a folder of its own, and demo apps
// started for real, so that every state on screen is one the program reached itself.
class SceneStage
{
public:
    // The demo apps of addDemoApps().
    struct DemoApps
    {
        AppEntry webFrontend;
        AppEntry api;
        AppEntry worker;
        AppEntry failing;
        AppEntry docs;
        AppEntry nightly;
    };

    explicit SceneStage(QString root);
    ~SceneStage();
    SceneStage(const SceneStage&) = delete;
    SceneStage& operator=(const SceneStage&) = delete;

    [[nodiscard]] UIContext context();
    [[nodiscard]] const QString& root() const { return m_root; }
    [[nodiscard]] AppStore& store() { return m_store; }
    [[nodiscard]] ProcessManager& processManager() { return m_processManager; }
    [[nodiscard]] EnvEditorRegistry& envEditors() { return m_envEditors; }
    [[nodiscard]] AppAddresses& addresses() { return m_addresses; }
    [[nodiscard]] BrowserCatalog& browsers() { return m_browsers; }

    // Registers an app in a project folder of its own, with its .env file when given.
    AppEntry addApp(const QString& name, const QString& command,
                    const std::optional<QString>& url = std::nullopt,
                    const QByteArray& envFile = {});

    // An app in every state: running with coloured output, stopped with an address, stopping,
    // failed with its reason, stopped with an address whose variable is missing, and running
    // without an address. The stopping one stays so for a few seconds only: take the picture
    // soon after.
    DemoApps addDemoApps();

    // Runs the event loop until the condition holds; fails the program when it never does.
    void waitUntil(const std::function<bool()>& condition, const char* what, int timeoutMs = 15000);
    // Runs the event loop for a while, so that posted work and repaints happen.
    static void settle(int milliseconds = 150);

private:
    void startAndWaitFor(const AppEntry& entry, const QString& line);

    QString m_root;
    AppStore m_store;
    ProcessManager m_processManager;
    BrowserCatalog m_browsers;
    EnvEditorRegistry m_envEditors;
    AppAddresses m_addresses;
    ReadinessTracker m_readiness;
    WindowRouter m_router;
    OrphanMonitor m_orphanMonitor;
    PortGuard m_portGuard;
    PortWatch m_portWatch;
};
