#include "core/PortGuard.h"

#include "core/AppStore.h"
#include "core/PortAlert.h"
#include "core/PortDecisions.h"
#include "core/ProcessManager.h"
#include "core/ProcessTable.h"
#include "core/UniqueFD.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Buttons of the alerts, by position.
constexpr qsizetype stopHolderButton = 0;
constexpr qsizetype startAnywayButton = 1;
constexpr qsizetype forceKillButton = 0;
constexpr qsizetype startWhileTakenButton = 0;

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

// Sends the signal only when the pid still names the process that started at `ticks`: the user
// may have kept the alert open for minutes, and the pid may belong to another process by then.
// The pidfd holds the process, so its pid cannot pass to another one between the check and the
// signal. Zero, or the errno; ESRCH when the process is gone or replaced. Reads /proc: never on
// the main thread.
int signalSameProcess(pid_t pid, std::optional<qint64> ticks, int signal)
{
    const UniqueFD process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!process)
        return errno;
    if (!ticks || ProcessTable::startTicks(pid) != ticks)
        return ESRCH;
    if (::syscall(SYS_pidfd_send_signal, process.get(), signal, nullptr, 0) != 0)
        return errno;
    return 0;
}

QCoro::Task<int> signalInBackground(pid_t pid, std::optional<qint64> ticks, int signal)
{
    QFuture<int> signalling =
        QtConcurrent::run(&searchPool(), [=] { return signalSameProcess(pid, ticks, signal); });
    co_return co_await signalling;
}

} // namespace

PortGuard::PortGuard(ProcessManager* processManager, AppStore* store,
                     std::shared_ptr<Prompter> prompter, QObject* parent)
    : QObject(parent)
    , m_processManager(processManager)
    , m_store(store)
    , m_prompter(std::move(prompter))
{}

QList<PortOwner> PortGuard::listeners(quint16 port)
{
    return ProcessTable::listeners(port);
}

QCoro::Task<QList<PortOwner>> PortGuard::findListeners(quint16 port)
{
    QFuture<QList<PortOwner>> searching = QtConcurrent::run(&searchPool(), [port] {
        lowerThisThreadsPriority();
        return ProcessTable::listeners(port);
    });
    co_return co_await searching;
}

QCoro::Task<QHash<quint16, QList<PortOwner>>> PortGuard::findListenersOfPorts(QList<quint16> ports)
{
    QFuture<QHash<quint16, QList<PortOwner>>> searching = QtConcurrent::run(&searchPool(), [ports] {
        lowerThisThreadsPriority();
        return ProcessTable::listeners(ports);
    });
    co_return co_await searching;
}

QCoro::Task<bool> PortGuard::waitUntilFree(quint16 port, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
    do {
        const QList<PortOwner> owners = co_await findListeners(port);
        if (owners.isEmpty())
            co_return true;
        co_await QCoro::sleepFor(searchInterval);
    } while (!deadline.hasExpired());
    const QList<PortOwner> owners = co_await findListeners(port);
    co_return owners.isEmpty();
}

QCoro::Task<> PortGuard::startChecked(AppEntry entry, std::optional<quint16> port,
                                      QPointer<QObject> window)
{
    const QPointer<PortGuard> self(this);
    if (!port) {
        startApp(entry);
        co_return;
    }
    const QList<PortOwner> owners = co_await findListeners(*port);
    if (!self || !m_processManager)
        co_return;
    const std::optional<PortConflict> found =
        PortDecisions::conflict(owners, m_processManager->runningGroups(), entry.id);
    Check check{std::move(entry), *port, std::move(window)};
    if (!found)
        startApp(check.entry);
    else if (found->kind == PortConflict::Kind::foreign)
        co_await resolveForeign(std::move(check), found->owner);
    else
        co_await resolveAppHolder(std::move(check), found->appID, found->owner);
}

QCoro::Task<PromptAnswer> PortGuard::ask(Prompt prompt, const Check& check)
{
    prompt.window = check.window;
    // The prompter is kept here, not read from the guard, which may go while the user decides.
    const std::shared_ptr<Prompter> prompter = m_prompter;
    co_return co_await prompter->ask(prompt);
}

QCoro::Task<> PortGuard::resolveForeign(Check check, PortOwner owner)
{
    const QPointer<PortGuard> self(this);
    // Taken before the question, to know the process again after the answer.
    const pid_t pid = owner.pid;
    QFuture<std::optional<qint64>> reading =
        QtConcurrent::run(&searchPool(), [pid] { return ProcessTable::startTicks(pid); });
    const std::optional<qint64> started = co_await reading;
    if (!self)
        co_return;
    const PromptAnswer choice =
        co_await ask(PortAlert::foreignHolder(check.port, check.entry.name, owner), check);
    if (!self)
        co_return;
    if (choice == stopHolderButton)
        co_await stopForeign(std::move(check), std::move(owner), started);
    else if (choice == startAnywayButton)
        startApp(check.entry);
}

QCoro::Task<> PortGuard::resolveAppHolder(Check check, QString holderAppID, PortOwner owner)
{
    const QPointer<PortGuard> self(this);
    const PromptAnswer choice =
        co_await ask(PortAlert::appHolder(check.port, appName(holderAppID), owner), check);
    if (!self)
        co_return;
    if (choice == startAnywayButton) {
        startApp(check.entry);
    } else if (choice == stopHolderButton) {
        if (m_processManager)
            m_processManager->stop(holderAppID);
        const bool freed = co_await waitUntilFree(check.port, appStopWait);
        if (!self)
            co_return;
        if (freed)
            startApp(check.entry);
        else
            co_await offerStartWhileTaken(std::move(check));
    }
}

QCoro::Task<> PortGuard::stopForeign(Check check, PortOwner owner, std::optional<qint64> started)
{
    // Never init, ourselves, or a pid that kill() would take for a whole process group.
    if (owner.pid < 2 || owner.pid == ::getpid())
        co_return;
    const QPointer<PortGuard> self(this);
    // The process alone: the rest of its group is none of our business.
    const int termError = co_await signalInBackground(owner.pid, started, SIGTERM);
    if (termError != 0) {
        if (self)
            co_await ask(PortAlert::stopFailed(owner, termError), check);
        co_return;
    }
    const bool freed = co_await waitUntilFree(check.port, terminateWait);
    if (!self)
        co_return;
    if (freed) {
        startApp(check.entry);
        co_return;
    }
    const PromptAnswer choice = co_await ask(PortAlert::notClosed(check.port, owner), check);
    if (!self || choice != forceKillButton)
        co_return;
    // ESRCH: it went by itself, or it is gone and the pid is another process's now.
    const int killError = co_await signalInBackground(owner.pid, started, SIGKILL);
    if (killError != 0 && killError != ESRCH) {
        if (self)
            co_await ask(PortAlert::killFailed(owner, killError), check);
        co_return;
    }
    if (!self)
        co_return;
    const bool freedAfterKill = co_await waitUntilFree(check.port, killWait);
    if (!self)
        co_return;
    if (freedAfterKill)
        startApp(check.entry);
    else
        co_await offerStartWhileTaken(std::move(check));
}

QCoro::Task<> PortGuard::offerStartWhileTaken(Check check)
{
    const QPointer<PortGuard> self(this);
    const PromptAnswer choice =
        co_await ask(PortAlert::stillTaken(check.port, check.entry.name), check);
    if (self && choice == startWhileTakenButton)
        startApp(check.entry);
}

QString PortGuard::appName(const QString& appID) const
{
    if (m_store) {
        if (const std::optional<AppEntry> app = m_store->find(appID))
            return app->name;
    }
    return appID;
}

void PortGuard::startApp(const AppEntry& entry)
{
    if (m_processManager)
        m_processManager->start(entry);
}
