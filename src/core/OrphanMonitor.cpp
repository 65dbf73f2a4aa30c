#include "core/OrphanMonitor.h"

#include "core/ProcessTable.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

constexpr qint64 startTimeToleranceMs = 3000;

void signalGroup(const RunningRecord& record, int signal)
{
    if (OrphanMonitor::isSignallable(record))
        ::kill(-record.pgid, signal); // failures (another user's group, gone) change nothing
}

} // namespace

OrphanMonitor::OrphanMonitor(std::optional<RunningRegistry> registry, QObject* parent)
    : QObject(parent)
    , m_registry(std::move(registry))
{}

bool OrphanMonitor::isSignallable(const RunningRecord& record)
{
    // kill(0, …) and kill(-1, …) would reach this program's group or every process of the user.
    return record.pgid >= 2 && record.pid >= 2 && record.pgid != ::getpgrp()
           && record.pgid != ::getpid() && record.pid != ::getpid();
}

bool OrphanMonitor::isStillTheStartedGroup(const RunningRecord& record)
{
    if (!isSignallable(record))
        return false;
    const bool alive = ::kill(-record.pgid, 0) == 0 || errno == EPERM;
    if (!alive)
        return false;
    const auto started = ProcessTable::startTime(record.pid);
    return started && std::abs(started->msecsTo(record.startedAt)) <= startTimeToleranceMs;
}

void OrphanMonitor::scan()
{
    if (!m_registry)
        return;
    const QList<RunningRecord> records = m_registry->load();
    QList<RunningRecord> kept;
    for (const RunningRecord& record : records) {
        if (isStillTheStartedGroup(record))
            kept.append(record);
    }
    if (kept.size() < records.size())
        m_registry->save(kept);
    setOrphans(std::move(kept));
}

void OrphanMonitor::stopOrphans(std::chrono::milliseconds grace)
{
    if (m_orphans.isEmpty())
        return;
    setStopping(true);
    const QList<RunningRecord> stopping = m_orphans;
    for (const RunningRecord& record : stopping)
        signalGroup(record, SIGTERM);
    // The forced stop runs even when the monitor is gone by then; only the bookkeeping needs it.
    QTimer::singleShot(grace, QCoreApplication::instance(), [monitor = QPointer(this), stopping] {
        for (const RunningRecord& record : stopping) {
            if (isStillTheStartedGroup(record))
                signalGroup(record, SIGKILL);
        }
        if (monitor) {
            monitor->forget(stopping);
            monitor->setStopping(false);
        }
    });
}

void OrphanMonitor::forget(const QList<RunningRecord>& records)
{
    if (m_registry)
        m_registry->removeRecords(records);
    QList<RunningRecord> remaining = m_orphans;
    remaining.removeIf([&](const RunningRecord& record) { return records.contains(record); });
    setOrphans(std::move(remaining));
}

void OrphanMonitor::setOrphans(QList<RunningRecord> orphans)
{
    if (orphans == m_orphans)
        return;
    m_orphans = std::move(orphans);
    Q_EMIT orphansChanged();
}

void OrphanMonitor::setStopping(bool stopping)
{
    if (stopping == m_isStopping)
        return;
    m_isStopping = stopping;
    Q_EMIT isStoppingChanged();
}
