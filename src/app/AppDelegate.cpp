#include "app/AppDelegate.h"

#include "agents/MCPActivityLog.h"
#include "agents/MCPConfirmationGate.h"
#include "agents/MCPService.h"
#include "agents/http/HTTPToken.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "agents/socket/MCPSocketServer.h"
#include "app/HTTPSettingsFollower.h"
#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/CrashNotifier.h"
#include "core/HeadlessPrompter.h"
#include "core/OrphanMonitor.h"
#include "core/Paths.h"
#include "core/PortGuard.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "env/AppAddresses.h"
#include "env/EnvEditorRegistry.h"
#include "stack/ReadinessTracker.h"

#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <utility>

AppDelegate::AppDelegate(Interaction interaction, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_interaction(std::move(interaction))
    , m_bus(bus)
    , m_badge(bus)
    , m_runningRegistry(Paths::runningFile())
    , m_store(new AppStore(Paths::appsFile(), this))
    , m_processManager(new ProcessManager(m_runningRegistry, this))
    , m_browserCatalog(new BrowserCatalog(this))
    , m_envEditors(new EnvEditorRegistry(Paths::envBackupRoot(), this))
    , m_router(new WindowRouter(this))
    , m_orphanMonitor(new OrphanMonitor(m_runningRegistry, this))
    , m_readiness(new ReadinessTracker(m_processManager, this))
{
    if (!m_interaction.prompter)
        m_interaction.prompter = std::make_shared<HeadlessPrompter>();
    // Whichever way an app goes (through the window or an agent), its log goes with it.
    connect(m_store, &AppStore::appsChanged, m_processManager,
            [this] { m_processManager->clearLogsOfAppsOtherThan(m_store->apps()); });
    connect(m_store, &AppStore::setAsideChanged, this, &AppDelegate::reportSetAsideKeys);
}

void AppDelegate::reportSetAsideKeys()
{
    for (const AppStore::SetAsideKey& key : m_store->setAside()) {
        qWarning().noquote() << QStringLiteral("apps.json, «%1»:").arg(key.name) << key.reason;
        m_processManager->note(key.appID, QStringLiteral("⚠ ") + key.reason);
    }
}

AppDelegate::~AppDelegate()
{
    // The listeners go before the objects they hand sessions to.
    delete m_socketServer;
    delete m_httpEndpoint;
}

PortGuard* AppDelegate::portGuard()
{
    if (!m_portGuard && m_interaction.prompter->canAnswer())
        m_portGuard = new PortGuard(m_processManager, m_store, m_interaction.prompter, this);
    return m_portGuard;
}

AppAddresses& AppDelegate::appAddresses()
{
    if (!m_appAddresses)
        m_appAddresses = new AppAddresses(m_store, m_envEditors, m_processManager, this);
    return *m_appAddresses;
}

CrashNotifier& AppDelegate::crashNotifier()
{
    if (!m_crashNotifier) {
        const QPointer<WindowRouter> router(m_router);
        m_crashNotifier = new CrashNotifier(
            [router](std::optional<QString> appID) {
                if (router)
                    router->show(appID);
            },
            m_bus, this);
    }
    return *m_crashNotifier;
}

HTTPToken& AppDelegate::httpToken()
{
    if (!m_httpToken)
        m_httpToken = new HTTPToken({}, this);
    return *m_httpToken;
}

MCPService& AppDelegate::mcpService()
{
    if (!m_mcpService) {
        MCPService::Dependencies dependencies;
        MCPToolContext::Parts& tools = dependencies.toolContext;
        tools.store = m_store;
        tools.processManager = m_processManager;
        tools.envEditors = m_envEditors;
        tools.browsers = m_browserCatalog;
        tools.readiness = m_readiness;
        tools.confirmations = std::make_unique<MCPConfirmationGate>(m_interaction.prompter);
        tools.envBackupRoot = Paths::envBackupRoot();
        dependencies.activity = std::make_unique<MCPActivityLog>();
        m_mcpService = new MCPService(std::move(dependencies), this);
    }
    return *m_mcpService;
}

MCPHTTPEndpoint& AppDelegate::httpEndpoint()
{
    if (!m_httpEndpoint) {
        // The endpoint never outlives the service: the destructor deletes it first.
        MCPService* service = &mcpService();
        // The endpoint asks for the token at every request; the delegate may be gone by then.
        const QPointer<HTTPToken> token(&httpToken());
        m_httpEndpoint = new MCPHTTPEndpoint(
            MCPSettings(), [token] { return HTTPToken::activeTokenOf(token); },
            [service](MCPTransport* transport) { return service->serve(transport); }, this);
    }
    return *m_httpEndpoint;
}

void AppDelegate::startSocketServer()
{
    const QPointer<AppDelegate> self(this);
    m_socketServer = new MCPSocketServer(
        [self](std::unique_ptr<SocketTransport> transport) {
            if (!self)
                return;
            // The service owns the transport from here on, also when the session cannot start.
            const auto served = self->mcpService().serve(transport.release());
            if (!served)
                qWarning().noquote()
                    << "Agent session not started:" << served.error().description();
        },
        this);
    const auto started = m_socketServer->start();
    if (!started) {
        qWarning().noquote() << "The agent socket is not served:" << started.error().description();
        delete std::exchange(m_socketServer, nullptr);
    } else if (*started == MCPSocketServer::StartOutcome::anotherInstance) {
        qWarning().noquote() << "The agent socket is served by another copy of Orvane Deploy.";
        delete std::exchange(m_socketServer, nullptr);
    }
}

void AppDelegate::followHTTPSettings()
{
    if (m_quitting)
        return;
    MCPHTTPEndpoint& endpoint = httpEndpoint();
    m_httpFollower = new HTTPSettingsFollower(endpoint, MCPSettings(), &endpoint);
    const auto report = [](const FileWatchError& error) {
        qWarning().noquote() << "Hand edits of the preferences are not followed:"
                             << error.description();
    };
    connect(m_httpFollower, &HTTPSettingsFollower::watchFailed, this, report);
    if (const auto started = m_httpFollower->start(); !started)
        report(started.error());
}

void AppDelegate::stopAgentListeners()
{
    // A change of the preferences during the last steps of the quit must not start anything.
    delete m_httpFollower.data();
    if (m_socketServer)
        m_socketServer->stop();
    if (m_httpEndpoint)
        m_httpEndpoint->stop();
}

void AppDelegate::finishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    // Ready before anything can exit, so that the first crash is already reported.
    static_cast<void>(crashNotifier());
    connect(m_processManager, &ProcessManager::activeCountChanged, this,
            [this](int count) { m_badge.setCount(count); });
    startSocketServer();
    // On the event loop's first turn, so the launch does not wait for the listener.
    QTimer::singleShot(0, this, [this] {
        httpEndpoint().applyHTTPSettings();
        followHTTPSettings();
    });
    const QPointer<AppDelegate> self(this);
    connect(m_processManager, &ProcessManager::unexpectedExit, this,
            [self](const QString& appID, const QString& name, const QString& reason) {
                if (self)
                    self->crashNotifier().notify(appID, name, reason);
            });
    m_orphanMonitor->scan();
}

QCoro::Task<bool> AppDelegate::requestQuit()
{
    if (m_quitting)
        co_return false;
    m_quitting = true;
    const QPointer<AppDelegate> self(this);
    if (m_interaction.prompter->canAnswer()) {
        // Kept here: the question must not outlive its prompter.
        const std::shared_ptr<Prompter> prompter = m_interaction.prompter;
        const bool goOn = co_await m_envEditors->confirmQuit(*prompter);
        if (!self)
            co_return false;
        if (!goOn) {
            m_quitting = false;
            co_return false;
        }
    }
    if (m_processManager->hasActive()) {
        co_await m_processManager->stopAll();
        if (!self)
            co_return false;
    }
    stopAgentListeners();
    Q_EMIT readyToQuit();
    co_return true;
}
