#include "core/PortGuard.h"

#include "core/AppStore.h"
#include "core/PortAlert.h"
#include "core/PortGuardPrompter.h"
#include "core/ProcessManager.h"
#include "core/ProcessTable.h"
#include "env/EnvDiscovery.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Buttons of the alerts, by position.
constexpr int stopHolderButton = 0;
constexpr int startAnywayButton = 1;
constexpr int forceKillButton = 0;
constexpr int startWhileTakenButton = 0;

// Niceness of the searches: they only read /proc and may take their time while the user works.
constexpr int searchNiceness = 10;

// The searches' own threads, so that their lowered priority touches nothing else. Qt's thread
// priorities mean nothing to the normal Linux scheduler; a thread's nice value does.
QThreadPool& searchPool()
{
    static QThreadPool pool;
    return pool;
}

void lowerThisThreadsPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // A failure leaves the search at normal priority, which is harmless.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), searchNiceness);
}

} // namespace

PortGuard::PortGuard(ProcessManager* processManager, AppStore* store, PortGuardPrompter* prompter,
                     QObject* parent)
    : QObject(parent)
    , m_processManager(processManager)
    , m_store(store)
    , m_prompter(prompter)
{}

std::optional<quint16> PortGuard::port(const URLResolution& resolution)
{
    if (resolution.text.isEmpty())
        return std::nullopt;
    // Nothing missing, a URL with a scheme.
    const std::optional<QUrl> url = resolution.url();
    if (!url)
        return std::nullopt;
    QString host = url->host(QUrl::FullyDecoded).toLower();
    if (host.startsWith(u'['))
        host.remove(0, 1);
    if (host.endsWith(u']'))
        host.chop(1);
    static const QStringList localHosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                        QStringLiteral("::1"), QStringLiteral("0.0.0.0")};
    if (!localHosts.contains(host))
        return std::nullopt;
    if (const int explicitPort = url->port(-1); explicitPort >= 0)
        return static_cast<quint16>(explicitPort);
    const QString scheme = url->scheme().toLower();
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return std::nullopt;
}

std::optional<quint16> PortGuard::port(const std::optional<URLResolution>& resolution)
{
    return resolution ? port(*resolution) : std::nullopt;
}

QList<PortOwner> PortGuard::listeners(quint16 port)
{
    return ProcessTable::listeners(port);
}

QCoro::Task<QList<PortOwner>> PortGuard::findListeners(quint16 port)
{
    co_return co_await QtConcurrent::run(&searchPool(), [port] {
        lowerThisThreadsPriority();
        return ProcessTable::listeners(port);
    });
}

QCoro::Task<QHash<quint16, QList<PortOwner>>> PortGuard::findListenersOfPorts(QList<quint16> ports)
{
    // Awaited as a named value: g++ 12 may destroy an awaited temporary twice.
    QFuture<QHash<quint16, QList<PortOwner>>> searching = QtConcurrent::run(&searchPool(), [ports] {
        lowerThisThreadsPriority();
        return ProcessTable::listeners(ports);
    });
    co_return co_await searching;
}

std::optional<PortConflict> PortGuard::conflict(const QList<PortOwner>& owners,
                                                const QHash<qint32, QString>& runningGroups,
                                                const QString& appID)
{
    for (const PortOwner& owner : owners) {
        const auto group = runningGroups.constFind(owner.pgid);
        if (group == runningGroups.constEnd())
            return PortConflict::foreign(owner);
        // The app's own earlier group is not in its way.
        if (group.value() != appID)
            return PortConflict::brevant(group.value(), owner);
    }
    return std::nullopt;
}

QCoro::Task<bool> PortGuard::waitUntilFree(quint16 port, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
    do {
        if ((co_await findListeners(port)).isEmpty())
            co_return true;
        co_await QCoro::sleepFor(searchInterval);
    } while (!deadline.hasExpired());
    co_return (co_await findListeners(port)).isEmpty();
}

QCoro::Task<> PortGuard::startChecked(AppEntry entry)
{
    const QPointer<PortGuard> self(this);
    const std::optional<quint16> appPort = port(appURLResolution(entry));
    if (!appPort) {
        startApp(entry);
        co_return;
    }
    const QList<PortOwner> owners = co_await findListeners(*appPort);
    if (!self || !m_processManager)
        co_return;
    const std::optional<PortConflict> found =
        conflict(owners, m_processManager->runningGroups(), entry.id);
    if (!found)
        startApp(entry);
    else if (found->kind == PortConflict::Kind::foreign)
        co_await resolveForeign(std::move(entry), *appPort, found->owner);
    else
        co_await resolveAppHolder(std::move(entry), *appPort, found->appID, found->owner);
}

QCoro::Task<> PortGuard::resolveForeign(AppEntry entry, quint16 port, PortOwner owner)
{
    const QPointer<PortGuard> self(this);
    const int choice = co_await m_prompter->ask(PortAlert::foreignHolder(port, entry.name, owner));
    if (!self)
        co_return;
    if (choice == stopHolderButton)
        co_await stopForeign(std::move(entry), port, std::move(owner));
    else if (choice == startAnywayButton)
        startApp(entry);
}

QCoro::Task<> PortGuard::resolveAppHolder(AppEntry entry, quint16 port, QString holderAppID,
                                          PortOwner owner)
{
    const QPointer<PortGuard> self(this);
    const int choice =
        co_await m_prompter->ask(PortAlert::appHolder(port, appName(holderAppID), owner));
    if (!self)
        co_return;
    if (choice == startAnywayButton) {
        startApp(entry);
    } else if (choice == stopHolderButton) {
        if (m_processManager)
            m_processManager->stop(holderAppID);
        const bool freed = co_await waitUntilFree(port, appStopWait);
        if (!self)
            co_return;
        if (freed)
            startApp(entry);
        else
            co_await offerStartWhileTaken(std::move(entry), port);
    }
}

QCoro::Task<> PortGuard::stopForeign(AppEntry entry, quint16 port, PortOwner owner)
{
    // Never init, ourselves, or a pid that kill() would take for a whole process group.
    if (owner.pid < 2 || owner.pid == ::getpid())
        co_return;
    const QPointer<PortGuard> self(this);
    // The process alone: the rest of its group is none of our business.
    if (::kill(owner.pid, SIGTERM) != 0) {
        const int error = errno;
        co_await m_prompter->ask(PortAlert::stopFailed(owner, error));
        co_return;
    }
    const bool freed = co_await waitUntilFree(port, terminateWait);
    if (!self)
        co_return;
    if (freed) {
        startApp(entry);
        co_return;
    }
    const int choice = co_await m_prompter->ask(PortAlert::notClosed(port, owner));
    if (!self || choice != forceKillButton)
        co_return;
    if (::kill(owner.pid, SIGKILL) != 0 && errno != ESRCH) {
        const int error = errno;
        co_await m_prompter->ask(PortAlert::killFailed(owner, error));
        co_return;
    }
    const bool freedAfterKill = co_await waitUntilFree(port, killWait);
    if (!self)
        co_return;
    if (freedAfterKill)
        startApp(entry);
    else
        co_await offerStartWhileTaken(std::move(entry), port);
}

QCoro::Task<> PortGuard::offerStartWhileTaken(AppEntry entry, quint16 port)
{
    const QPointer<PortGuard> self(this);
    const int choice = co_await m_prompter->ask(PortAlert::stillTaken(port, entry.name));
    if (self && choice == startWhileTakenButton)
        startApp(entry);
}

QString PortGuard::appName(const QString& appID) const
{
    if (m_store) {
        for (const AppEntry& app : m_store->apps()) {
            if (app.id == appID)
                return app.name;
        }
    }
    return appID;
}

void PortGuard::startApp(const AppEntry& entry)
{
    if (m_processManager)
        m_processManager->start(entry);
}
