/*
 * Keeps one readiness record per running app. Each start reported by ProcessManager builds a Run
 * with its probe and timeout timer, and every change of the probe is copied into the run's state.
 * A new start or a status other than running discards the run. Each change emits stateChanged with
 * the app id, and reaching readiness or passing the bound also writes one line to the app's log.
 */
#include "stack/ReadinessTracker.h"

#include "core/AppProcess.h"
#include "core/ProcessManager.h"
#include "core/ProcessRunner.h"
#include "stack/ReadinessProbe.h"
#include "stack/ReadinessText.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>

// Owns everything of one run: erasing it from m_runs destroys the probe and the bound timer with
// it.
struct ReadinessTracker::Run
{
    ReadinessState state;
    std::unique_ptr<ReadinessProbe> probe;
    QTimer bound;
    // Kept so that it can be cut when the run ends; otherwise a stopped run's connection would
    // later forget a newer run of the same app.
    QMetaObject::Connection statusConnection;
};

ReadinessTracker::ReadinessTracker(ProcessManager* processManager, QObject* parent)
    : QObject(parent)
    , m_processManager(processManager)
{
    connect(processManager, &ProcessManager::started, this, &ReadinessTracker::follow);
}

ReadinessTracker::~ReadinessTracker()
{
    // These connections have the tracker as context, which QObject only cuts after this class's
    // members are gone; cutting them here keeps a status change from reaching forget meanwhile.
    for (auto& [appID, run] : m_runs)
        disconnect(run->statusConnection);
}

ReadinessState ReadinessTracker::state(const QString& appID) const
{
    const auto found = m_runs.find(appID);
    // An unknown app reads as the default idle state.
    return found == m_runs.end() ? ReadinessState{} : found->second->state;
}

void ReadinessTracker::follow(const AppEntry& entry)
{
    AppProcess* process = m_processManager->process(entry.id);
    if (!process->runner())
        return;
    // A restart replaces the earlier run, and forget emits stateChanged for it.
    forget(entry.id);
    auto run = std::make_unique<Run>();
    run->state.phase = ReadinessState::Phase::waiting;
    run->state.kind = entry.readiness.kind;
    run->state.clock.start();
    const QString appID = entry.id;
    run->statusConnection = connect(process, &AppProcess::statusChanged, this,
                                    [this, appID](AppProcess::Status status) {
                                        if (status.kind != AppProcess::Status::Kind::running)
                                            forget(appID);
                                    });
    run->state.timeoutSeconds = entry.readiness.timeoutSeconds;
    run->bound.setSingleShot(true);
    // With a timeoutSeconds of 180, the bound fires once after three minutes unless readiness
    // stops it first.
    run->bound.setInterval(std::chrono::seconds(entry.readiness.timeoutSeconds));
    connect(&run->bound, &QTimer::timeout, this, [this, appID] { boundPassed(appID); });
    run->bound.start();
    Run& placed = *m_runs.emplace(appID, std::move(run)).first->second;
    // The probe may answer at once (no port to wait for): the run is in place by then.
    placed.probe = std::make_unique<ReadinessProbe>(entry, process->runner()->pid(), process);
    connect(placed.probe.get(), &ReadinessProbe::changed, this,
            [this, appID] { probeChanged(appID); });
    // The probe's constructor may already have emitted changed before this connection existed, so
    // its state is copied once here.
    probeChanged(appID);
}

void ReadinessTracker::forget(const QString& appID)
{
    const auto found = m_runs.find(appID);
    if (found == m_runs.end())
        return;
    disconnect(found->second->statusConnection);
    m_runs.erase(found);
    Q_EMIT stateChanged(appID);
}

void ReadinessTracker::probeChanged(const QString& appID)
{
    const auto found = m_runs.find(appID);
    if (found == m_runs.end())
        return;
    Run& run = *found->second;
    ReadinessState& state = run.state;
    state.awaited = run.probe->awaited();
    state.portHolder = run.probe->portHolder();
    state.httpStatus = run.probe->httpStatus();
    // The !isReady test keeps the time and the log note to the first answer.
    if (run.probe->hasAnswered() && !state.isReady()) {
        state.phase = ReadinessState::Phase::ready;
        // An app that answers after its bound has passed stops being late.
        state.late = false;
        state.secondsToReady = static_cast<double>(state.clock.elapsed()) / 1000.0;
        run.bound.stop();
        if (m_processManager)
            m_processManager->note(appID, ReadinessText::readyNote(*state.secondsToReady));
    }
    Q_EMIT stateChanged(appID);
}

void ReadinessTracker::boundPassed(const QString& appID)
{
    const auto found = m_runs.find(appID);
    // A forgotten run or one already ready gets no late note.
    if (found == m_runs.end() || found->second->state.isReady())
        return;
    ReadinessState& state = found->second->state;
    state.late = true;
    if (m_processManager)
        m_processManager->note(appID, ReadinessText::lateNote(state));
    Q_EMIT stateChanged(appID);
}

QCoro::Task<ReadinessState> ReadinessTracker::waitUntilSettled(QPointer<ReadinessTracker> tracker,
                                                               QString appID,
                                                               std::chrono::milliseconds timeout)
{
    // A short look, rather than a connection to a signal, lets the tracker go at any time.
    constexpr std::chrono::milliseconds look{50};
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        if (!tracker)
            co_return ReadinessState{};
        ReadinessState state = tracker->state(appID);
        // Returns once the app is idle or ready, or with whatever state it has when the deadline
        // expires.
        if (state.phase != ReadinessState::Phase::waiting || deadline.hasExpired())
            co_return state;
        // Sleeps at most 50 ms and at least 1 ms: with 120 ms left it sleeps 50, and with 20 ms
        // left it sleeps 20.
        co_await QCoro::sleepFor(
            std::min(look, std::max(std::chrono::milliseconds(1),
                                    std::chrono::milliseconds(deadline.remainingTime()))));
    }
}
