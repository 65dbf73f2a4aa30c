#include "core/ProcessManager.h"

#include "core/OutputQueue.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>

namespace {

QString signalDescription(int signal)
{
    const char* description = ::sigdescr_np(signal);
    return description ? QString::fromUtf8(description)
                       : QString::fromLocal8Bit(::strsignal(signal));
}

// Only a real group of an app: kill(-1, …) or kill(0, …) would reach far more.
bool groupIsAlive(pid_t pgid)
{
    return pgid >= 2 && ::kill(-pgid, 0) == 0;
}

// A shell that does not hand itself over to its command (`npm run dev`, `a; b`) reports the
// signal that ended the command as its own exit code, 128 plus the signal. After a stop, a code
// that names one of the signals a stop sends is that signal; at any other time it stays a code.
ProcessRunner::Termination asSeenAfterStop(ProcessRunner::Termination termination, bool requested)
{
    if (requested && termination.kind == ProcessRunner::Termination::Kind::exited) {
        for (const int sent : {SIGTERM, SIGKILL}) {
            if (termination.code == 128 + sent)
                return ProcessRunner::Termination::signaled(sent);
        }
    }
    return termination;
}

} // namespace

ProcessManager::ProcessManager(std::optional<RunningRegistry> registry, QObject* parent)
    : QObject(parent)
    , m_registry(std::move(registry))
{}

ProcessManager::~ProcessManager() = default;

AppProcess* ProcessManager::process(const QString& appID)
{
    if (AppProcess* existing = existingProcess(appID))
        return existing;
    auto* record = new AppProcess(appID, this);
    connect(record, &AppProcess::activityChanged, this, &ProcessManager::recountActive);
    m_processes.emplace(appID, record);
    return record;
}

AppProcess* ProcessManager::existingProcess(const QString& appID) const
{
    const auto found = m_processes.find(appID);
    return found == m_processes.end() ? nullptr : found->second;
}

void ProcessManager::start(const AppEntry& entry)
{
    AppProcess& record = *process(entry.id);
    if (record.isActive())
        return;
    record.m_stopRequested = false;
    record.m_entryName = entry.name;
    record.append(LogLine::Source::system, QStringLiteral("▶ Avvio di «") + entry.command
                                               + QStringLiteral("» in ") + entry.folder);

    // The runner's threads reach the record only through queued calls to the main thread, and
    // only while it still exists. Output waits in a queue that the record takes in whole, so a
    // flood costs one event per take; the record takes it in before any line of its own (the
    // exit's too), which keeps output and exit in the order the runner produced them.
    const QPointer<AppProcess> target(&record);
    const QPointer<ProcessManager> manager(this);
    auto queue =
        std::make_shared<OutputQueue>(AppProcess::maximumLines, AppProcess::maximumWaitingBytes);
    record.attachOutput(queue);
    auto onOutput = [target, queue](LogLine::Source source, OutputBatch lines) {
        if (!queue->push(source, std::move(lines)))
            return; // a take is already on its way
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, queue] {
                if (target)
                    target->outputArrived(queue);
            },
            Qt::QueuedConnection);
    };
    auto onExit = [target, manager](ProcessRunner::Termination termination) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, manager, termination] {
                if (target && manager)
                    manager->handleExit(*target, termination);
            },
            Qt::QueuedConnection);
    };
    auto runner = ProcessRunner::start(entry.command, entry.folder, ProcessRunner::appEnvironment(),
                                       std::move(onOutput), std::move(onExit));
    if (!runner) {
        record.append(LogLine::Source::system, QStringLiteral("✕ ") + runner.error().description());
        record.setStatus(AppProcess::Status::failed(-1));
        return;
    }
    record.m_runner = std::move(*runner);
    record.setStatus(AppProcess::Status::running());
    if (m_registry) {
        const qint32 pid = record.m_runner->pid();
        m_registry->add(RunningRecord{entry.id, pid, pid, entry.command, entry.folder,
                                      QDateTime::currentDateTimeUtc()});
    }
    Q_EMIT started(entry);
}

void ProcessManager::note(const QString& appID, const QString& text)
{
    process(appID)->append(LogLine::Source::system, text);
}

void ProcessManager::stop(const QString& appID)
{
    if (AppProcess* record = existingProcess(appID))
        stopRecord(*record);
}

void ProcessManager::stopRecord(AppProcess& record)
{
    if (record.m_status.kind != AppProcess::Status::Kind::running || !record.m_runner)
        return;
    record.m_stopRequested = true;
    record.setStatus(AppProcess::Status::stopping());
    record.append(LogLine::Source::system, QStringLiteral("■ Arresto in corso…"));
    record.m_runner->terminate(m_stopGrace);
}

void ProcessManager::restart(const AppEntry& entry)
{
    AppProcess& record = *process(entry.id);
    switch (record.m_status.kind) {
    case AppProcess::Status::Kind::running:
        record.m_restartEntry = entry;
        stopRecord(record);
        break;
    case AppProcess::Status::Kind::stopping:
        record.m_restartEntry = entry;
        break;
    case AppProcess::Status::Kind::stopped:
    case AppProcess::Status::Kind::failed:
        start(entry);
        break;
    }
}

void ProcessManager::handleExit(AppProcess& record, ProcessRunner::Termination reported)
{
    const bool requested = std::exchange(record.m_stopRequested, false);
    const ProcessRunner::Termination termination = asSeenAfterStop(reported, requested);
    if (m_registry)
        m_registry->remove(record.m_appID);

    const auto system = LogLine::Source::system;
    const int code = termination.code;
    std::optional<QString> unexpectedReason;
    if (termination.kind == ProcessRunner::Termination::Kind::exited) {
        if (code == 0) {
            record.append(system, QStringLiteral("● Processo terminato"));
            record.setStatus(AppProcess::Status::stopped());
        } else {
            record.append(system, QStringLiteral("✕ Processo terminato con codice ")
                                      + QString::number(code));
            record.setStatus(requested ? AppProcess::Status::stopped()
                                       : AppProcess::Status::failed(code));
            if (!requested)
                unexpectedReason = QStringLiteral("Codice di uscita ") + QString::number(code);
        }
    } else if (requested) {
        record.append(system, QStringLiteral("● Processo arrestato"));
        record.setStatus(AppProcess::Status::stopped());
    } else {
        record.append(system,
                      QStringLiteral("✕ Processo terminato dal segnale ") + QString::number(code));
        record.setStatus(AppProcess::Status::failed(128 + code));
        unexpectedReason = QStringLiteral("Terminata dal segnale ") + QString::number(code)
                           + QStringLiteral(" (") + signalDescription(code) + QStringLiteral(")");
    }
    if (unexpectedReason)
        Q_EMIT unexpectedExit(record.m_appID, record.m_entryName, *unexpectedReason);

    if (record.m_restartEntry) {
        const AppEntry entry = *std::exchange(record.m_restartEntry, std::nullopt);
        record.m_runner.reset();
        start(entry);
    }
}

QCoro::Task<> ProcessManager::stopAll(std::chrono::milliseconds timeout)
{
    QList<QPointer<AppProcess>> records;
    for (const auto& [appID, record] : m_processes) {
        if (record->isActive())
            records.append(record);
    }
    for (AppProcess* record : std::as_const(records)) {
        record->m_restartEntry.reset();
        stopRecord(*record);
    }
    // From here on only the records are looked at, weakly: they go with the manager, and the
    // wait ends then. A group can be gone a moment before its record hears of the exit; waiting
    // for both means that whoever awaits this sees every app stopped, not only its processes.
    const auto settled = [&records](const QList<pid_t>& alive) {
        return alive.isEmpty()
               && std::ranges::none_of(records, [](const QPointer<AppProcess>& record) {
                      return record && record->isActive();
                  });
    };
    const QDeadlineTimer deadline(timeout);
    ++m_stopAllsUnderWay;
    const auto over = qScopeGuard([self = QPointer<ProcessManager>(this)] {
        if (self)
            --self->m_stopAllsUnderWay;
    });
    for (QList<pid_t> alive = liveGroups(records); !settled(alive); alive = liveGroups(records)) {
        if (deadline.hasExpired()) {
            for (const pid_t pgid : std::as_const(alive))
                ::kill(-pgid, SIGKILL);
            co_return;
        }
        co_await QCoro::sleepFor(stopAllPollInterval);
    }
}

QList<pid_t> ProcessManager::liveGroups(const QList<QPointer<AppProcess>>& records)
{
    QList<pid_t> alive;
    for (const QPointer<AppProcess>& record : records) {
        if (record && record->m_runner && groupIsAlive(record->m_runner->pid()))
            alive.append(record->m_runner->pid());
    }
    return alive;
}

void ProcessManager::clearLog(const QString& appID)
{
    if (AppProcess* record = existingProcess(appID))
        record->clearLines();
}

void ProcessManager::clearLogsOfAppsOtherThan(const QList<AppEntry>& apps)
{
    for (const auto& [appID, record] : m_processes) {
        if (std::ranges::none_of(apps, [&](const AppEntry& entry) { return entry.id == appID; }))
            record->clearLines();
    }
}

QHash<qint32, QString> ProcessManager::runningGroups() const
{
    QHash<qint32, QString> groups;
    for (const auto& [appID, record] : m_processes) {
        if (record->isActive() && record->m_runner)
            groups.insert(record->m_runner->pid(), appID);
    }
    return groups;
}

void ProcessManager::recountActive()
{
    int count = 0;
    for (const auto& [appID, record] : m_processes)
        count += record->isActive() ? 1 : 0;
    if (count == m_activeCount)
        return;
    m_activeCount = count;
    Q_EMIT activeCountChanged(m_activeCount);
}
