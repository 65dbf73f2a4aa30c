#pragma once

#include "core/PortOwner.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <sys/types.h>

#include <optional>

// What /proc tells about processes. Every call blocks on the file system: run the port search off
// the main thread.
namespace ProcessTable {

// When the process started, in clock ticks since boot: with the pid, it names one process for
// good, whatever the wall clock does meanwhile. None when it does not exist (or is unreadable).
[[nodiscard]] std::optional<qint64> startTicks(pid_t pid);

// When the process started, as wall-clock time; none when it does not exist (or is unreadable).
[[nodiscard]] std::optional<QDateTime> startTime(pid_t pid);

// The processes of the current effective user that have a TCP socket listening on the port (IPv4
// or IPv6, any local address): one entry per process, in /proc order. Processes that end or cannot
// be read during the search are left out.
[[nodiscard]] QList<PortOwner> listeners(quint16 port);

// The same for several ports in one walk of /proc, whatever their number: each port that has
// listeners, with its owners as above. A process holding several of the ports is listed under each.
[[nodiscard]] QHash<quint16, QList<PortOwner>> listeners(const QList<quint16>& ports);

} // namespace ProcessTable
