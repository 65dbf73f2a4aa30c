#pragma once

#include "core/AppEntry.h"
#include "core/AppProcess.h"
#include "core/ProcessRunner.h"
#include "core/RunningRegistry.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <map>
#include <optional>

// The only place that starts and stops apps: one AppProcess per app, turned from the runner's
// output and exits into log lines and statuses, with started groups written to the running
// registry. Main thread only.
class ProcessManager : public QObject
{
    Q_OBJECT

public:
    // A stop sends SIGTERM to the group and SIGKILL this much later if anything is left.
    static constexpr std::chrono::milliseconds stopGrace{5000};
    // How long stop-all gives the apps (at quit and for agents) before killing what is left.
    static constexpr std::chrono::milliseconds stopAllTimeout{6000};
    // How often stop-all looks for groups still alive.
    static constexpr std::chrono::milliseconds stopAllPollInterval{100};

    explicit ProcessManager(std::optional<RunningRegistry> registry, QObject* parent = nullptr);
    ~ProcessManager() override;

    // The record of an app, created stopped with an empty log when missing.
    [[nodiscard]] AppProcess* process(const QString& appID);
    // The record when one exists.
    [[nodiscard]] AppProcess* existingProcess(const QString& appID) const;

    // Starts the app unless it is active; a failure shows in its log and status.
    void start(const AppEntry& entry);
    // Asks a running app to stop; nothing otherwise.
    void stop(const QString& appID);
    // Stops the app and starts it again with this entry once it has exited; at once when it is
    // not active.
    void restart(const AppEntry& entry);
    // Stops every active app (cancelling pending restarts) and watches their groups until they
    // are gone or the timeout has passed, then kills what is left. Completes at once when no app
    // is active, and as soon as the manager is gone should it go first.
    [[nodiscard]] QCoro::Task<> stopAll(std::chrono::milliseconds timeout = stopAllTimeout);
    // Adds a line of the program's own to the app's log, after the output read before it.
    void note(const QString& appID, const QString& text);
    // Empties the app's log; line ids go on from where they were.
    void clearLog(const QString& appID);
    // Empties the logs of the apps not among these, such as apps just removed: nothing shows
    // those logs any more, and their memory goes back at once.
    void clearLogsOfAppsOtherThan(const QList<AppEntry>& apps);

    // A stop-all has not yet seen its apps gone (its caller may not be waiting for it).
    [[nodiscard]] bool isStoppingAll() const { return m_stopAllsUnderWay > 0; }
    [[nodiscard]] bool hasActive() const { return m_activeCount > 0; }
    [[nodiscard]] int activeCount() const { return m_activeCount; }
    // Process-group id of each active app that has a runner, to its app identifier.
    [[nodiscard]] QHash<qint32, QString> runningGroups() const;

    // The grace of the stops that follow (stopGrace until set); tests shorten it.
    void setStopGrace(std::chrono::milliseconds grace) { m_stopGrace = grace; }

Q_SIGNALS:
    void activeCountChanged(int activeCount);
    // The app's group was launched with this entry; its record is running.
    void started(const AppEntry& entry);
    // The app ended on its own with a failure: a non-zero exit code or a signal. Once per exit.
    void unexpectedExit(const QString& appID, const QString& name, const QString& reason);

private:
    void stopRecord(AppProcess& record);
    void handleExit(AppProcess& record, ProcessRunner::Termination termination);
    void recountActive();
    // The groups of these records that still have a live member.
    [[nodiscard]] static QList<pid_t> liveGroups(const QList<QPointer<AppProcess>>& records);

    std::optional<RunningRegistry> m_registry;
    std::map<QString, AppProcess*> m_processes; // children of this object
    int m_activeCount = 0;
    int m_stopAllsUnderWay = 0;
    std::chrono::milliseconds m_stopGrace = stopGrace;
};
