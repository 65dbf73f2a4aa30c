#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The tree that `cmake --install` laid out for these tests (tests/CMakeLists.txt), under a prefix
// with a space and a quote in it, so that every file naming a path has to quote it right.
namespace InstalledTree {

[[nodiscard]] QString prefix();
[[nodiscard]] QString path(const QString& relative);
[[nodiscard]] QString program();
[[nodiscard]] QString relay();

// The processes running the installed program as the application (not as a relay), by pid.
[[nodiscard]] QList<int> runningPrograms();
// Ends those: SIGTERM, then SIGKILL after the grace time; true when all had ended in time.
bool stopRunningPrograms(int graceMs = 10000);

// The NUL-separated fields of /proc/<pid>/cmdline or /proc/<pid>/environ.
[[nodiscard]] QList<QByteArray> procList(int pid, const char* file);

} // namespace InstalledTree
