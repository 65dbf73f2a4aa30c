#pragma once

#include "app/LauncherBadge.h"
#include "core/RunningRegistry.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

#include <memory>

#include <QCoro/QCoroTask>

class AppAddresses;
class AppStore;
class BrowserCatalog;
class CrashNotifier;
class EnvEditorRegistry;
class HTTPSettingsFollower;
class HTTPToken;
class MCPHTTPEndpoint;
class MCPService;
class MCPSocketServer;
class OrphanMonitor;
class PortGuard;
class ProcessManager;
class Prompter;
class ReadinessTracker;
class WindowRouter;

// Owns the program's long-lived objects and runs its launch and quit sequences. It needs no
// window: the windowed program hands it the way to ask the user, the headless one a prompter
// that nobody answers. Main thread only.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // The way to ask the user, provided by the windows.
    struct Interaction
    {
        // Asks about unsaved .env edits at quit, the port guard's questions and agents'
        // actions. None, or one that cannot answer (HeadlessPrompter): nothing is asked, the
        // quit goes on, there is no port guard, and agents' actions are declined at once.
        std::shared_ptr<Prompter> prompter;
    };

    explicit AppDelegate(Interaction interaction,
                         QDBusConnection bus = QDBusConnection::sessionBus(),
                         QObject* parent = nullptr);
    ~AppDelegate() override;

    [[nodiscard]] AppStore& store() const { return *m_store; }
    [[nodiscard]] const RunningRegistry& runningRegistry() const { return m_runningRegistry; }
    [[nodiscard]] ProcessManager& processManager() const { return *m_processManager; }
    [[nodiscard]] BrowserCatalog& browserCatalog() const { return *m_browserCatalog; }
    [[nodiscard]] EnvEditorRegistry& envEditors() const { return *m_envEditors; }
    [[nodiscard]] WindowRouter& router() const { return *m_router; }
    [[nodiscard]] OrphanMonitor& orphanMonitor() const { return *m_orphanMonitor; }
    [[nodiscard]] ReadinessTracker& readiness() const { return *m_readiness; }
    [[nodiscard]] const std::shared_ptr<Prompter>& prompter() const
    {
        return m_interaction.prompter;
    }

    // Created on first use. The port guard exists only when someone can answer its alerts; the
    // apps' addresses are worked out only for the windows that show them.
    [[nodiscard]] PortGuard* portGuard();
    [[nodiscard]] AppAddresses& appAddresses();
    [[nodiscard]] CrashNotifier& crashNotifier();
    // The agent server, with the HTTP endpoint that feeds it sessions (its port and error are
    // what the settings show) and the token that endpoint checks.
    [[nodiscard]] MCPService& mcpService();
    [[nodiscard]] MCPHTTPEndpoint& httpEndpoint();
    [[nodiscard]] HTTPToken& httpToken();
    // The agent socket's listener; none before the launch, or when another copy serves it.
    [[nodiscard]] MCPSocketServer* socketServer() const { return m_socketServer; }

    // The launch sequence: notifications ready, the launcher badge following the number of
    // active apps, the agent socket served, the HTTP setting applied (and applied again when
    // preferences.json changes behind the program's back), unexpected exits reported, orphans
    // looked for. Once.
    void finishLaunching();

    // The quit sequence: the question about unsaved .env edits (false, and everything keeps
    // running, when the user cancels), then the active apps stopped within the process
    // manager's stopAllTimeout, then the agent listeners stopped and readyToQuit(). A second
    // request while one is under way answers false.
    [[nodiscard]] QCoro::Task<bool> requestQuit();
    [[nodiscard]] bool isQuitting() const { return m_quitting; }

Q_SIGNALS:
    // Everything is stopped: the event loop may end now.
    void readyToQuit();

private:
    // The keys of apps.json that could not be used go into each app's log, where its problems
    // are looked for, and to the standard error.
    void reportSetAsideKeys();
    void startSocketServer();
    void followHTTPSettings();
    void stopAgentListeners();

    Interaction m_interaction;
    QDBusConnection m_bus;
    LauncherBadge m_badge;
    RunningRegistry m_runningRegistry;
    // Children of this object, in the order they are made.
    AppStore* m_store = nullptr;
    ProcessManager* m_processManager = nullptr;
    BrowserCatalog* m_browserCatalog = nullptr;
    EnvEditorRegistry* m_envEditors = nullptr;
    WindowRouter* m_router = nullptr;
    OrphanMonitor* m_orphanMonitor = nullptr;
    ReadinessTracker* m_readiness = nullptr;
    PortGuard* m_portGuard = nullptr;
    AppAddresses* m_appAddresses = nullptr;
    CrashNotifier* m_crashNotifier = nullptr;
    HTTPToken* m_httpToken = nullptr;
    MCPService* m_mcpService = nullptr;
    MCPHTTPEndpoint* m_httpEndpoint = nullptr;
    MCPSocketServer* m_socketServer = nullptr;
    // A child of the endpoint it drives; gone with it.
    QPointer<HTTPSettingsFollower> m_httpFollower;
    bool m_launched = false;
    bool m_quitting = false;
};
