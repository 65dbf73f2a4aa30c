#pragma once

#include "core/RunningRecord.h"
#include "core/RunningRegistry.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

// The process groups an earlier run left behind (written down in running.json and still alive),
// with the means to stop them or to forget them. Main thread only.
class OrphanMonitor : public QObject
{
    Q_OBJECT

public:
    explicit OrphanMonitor(std::optional<RunningRegistry> registry, QObject* parent = nullptr);

    [[nodiscard]] const QList<RunningRecord>& orphans() const { return m_orphans; }
    [[nodiscard]] bool isStopping() const { return m_isStopping; }

    // Keeps the records whose group is still the one that was started; prunes the file of the
    // others (the file is left untouched when all are kept).
    void scan();
    // SIGTERM to every orphan group now; after the grace, SIGKILL to those still alive and still
    // the same group, then the records are forgotten.
    void stopOrphans(std::chrono::milliseconds grace);
    // Removes the records from the file and from the list, leaving the processes alone.
    void forget(const QList<RunningRecord>& records);

    // Whether the record's group is alive and its leader started within 3 seconds of startedAt.
    // A record naming no real group of its own (pid or pgid below 2, or this program's own process
    // or group) never passes, so that it can never be signalled.
    [[nodiscard]] static bool isStillTheStartedGroup(const RunningRecord& record);
    // Whether a signal to the record's group could only reach that group.
    [[nodiscard]] static bool isSignallable(const RunningRecord& record);

Q_SIGNALS:
    void orphansChanged();
    void isStoppingChanged();

private:
    void setOrphans(QList<RunningRecord> orphans);
    void setStopping(bool stopping);

    std::optional<RunningRegistry> m_registry;
    QList<RunningRecord> m_orphans;
    bool m_isStopping = false;
};
