#pragma once

#include "core/AppEntry.h"
#include "stack/ReadinessState.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>

class ProcessManager;
class ReadinessProbe;

// Whether each running app answers yet: every start gets a probe of the kind its entry asks for,
// which rests once the app is ready, so a stack of ready apps costs nothing while it runs. The
// moment it is ready, and its bound passing first, go into the app's log. Main thread only.
class ReadinessTracker : public QObject
{
    Q_OBJECT

public:
    explicit ReadinessTracker(ProcessManager* processManager, QObject* parent = nullptr);
    ~ReadinessTracker() override;

    // Idle for an app that is not running.
    [[nodiscard]] ReadinessState state(const QString& appID) const;

    // Waits until the app is ready, is no longer running, or the timeout has passed, and gives
    // the state at that moment. Safe to await when the tracker may go meanwhile (it then gives
    // an idle state).
    [[nodiscard]] static QCoro::Task<ReadinessState>
    waitUntilSettled(QPointer<ReadinessTracker> tracker, QString appID,
                     std::chrono::milliseconds timeout);

Q_SIGNALS:
    void stateChanged(const QString& appID);

private:
    struct Run;

    void follow(const AppEntry& entry);
    void forget(const QString& appID);
    void probeChanged(const QString& appID);
    void boundPassed(const QString& appID);

    QPointer<ProcessManager> m_processManager;
    std::map<QString, std::unique_ptr<Run>> m_runs;
};
