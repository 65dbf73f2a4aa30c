#include "app/AppDelegate.h"

#include "app/WindowRouter.h"
#include "agents/MCPConfirmer.h"
#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/CrashNotifier.h"
#include "core/OrphanMonitor.h"
#include "core/Paths.h"
#include "core/PortGuard.h"
#include "core/ProcessManager.h"
#include "env/EnvEditorRegistry.h"
#include "env/UnsavedEnvPrompter.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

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
{}

AppDelegate::~AppDelegate() = default;

PortGuard* AppDelegate::portGuard()
{
    if (!m_portGuard && m_interaction.portAlerts)
        m_portGuard = new PortGuard(m_processManager, m_store, m_interaction.portAlerts, this);
    return m_portGuard;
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

void AppDelegate::finishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    // Ready before anything can exit, so that the first crash is already reported.
    static_cast<void>(crashNotifier());
    connect(m_processManager, &ProcessManager::activeCountChanged, this,
            [this](int count) { m_badge.setCount(count); });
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
    if (m_interaction.unsavedEnv) {
        const bool goOn = co_await m_envEditors->confirmQuit(*m_interaction.unsavedEnv);
        if (!self)
            co_return false;
        if (!goOn) {
            m_quitting = false;
            co_return false;
        }
    }
    if (m_processManager->hasActive()) {
        // The completion may come at once, before anything could wait for the signal.
        const auto finished = std::make_shared<bool>(false);
        m_processManager->stopAll(stopAllTimeout, [self, finished] {
            *finished = true;
            if (self)
                Q_EMIT self->appsStoppedForQuit();
        });
        if (!*finished)
            co_await qCoro(this, &AppDelegate::appsStoppedForQuit);
        if (!self)
            co_return false;
    }
    Q_EMIT readyToQuit();
    co_return true;
}
