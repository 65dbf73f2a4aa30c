/*
 * Locates files in the installed test tree and finds processes that run its program, using /proc.
 * Every path is built from the compile-time prefix by path(). runningPrograms() compares each
 * /proc/<pid>/exe link with the canonical program path and reads cmdline through procList() to
 * leave out relays. stopRunningPrograms() reads /proc again after each round of signals rather
 * than keeping its first pid list.
 */
#include "InstalledTree.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

namespace InstalledTree {

QString prefix()
{
    return QStringLiteral(ORVANE_INSTALL_PREFIX);
}

QString path(const QString& relative)
{
    return prefix() + QLatin1Char('/') + relative;
}

QString program()
{
    return path(QStringLiteral("bin/orvane-deploy"));
}

QString relay()
{
    return path(QStringLiteral("bin/orvane-mcp"));
}

QList<int> runningPrograms()
{
    QList<int> pids;
    // Resolved to its canonical form so that it can be compared with the exe link, which names the
    // resolved file.
    const QString target = QFileInfo(program()).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const int pid = entry.toInt(&isNumber);
        // Only the numeric entries of /proc are processes, so the rest are skipped.
        if (!isNumber)
            continue;
        const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        // A zombie has no executable any more: it has ended. A relay runs the same executable
        // under its own name.
        if (executable == target && !procList(pid, "cmdline").value(0).endsWith("/orvane-mcp"))
            pids.append(pid);
    }
    return pids;
}

bool stopRunningPrograms(int graceMs)
{
    const QList<int> pids = runningPrograms();
    for (const int pid : pids)
        ::kill(pid, SIGTERM);
    // True only when every process ended on SIGTERM within graceMs.
    if (waitUntil([] { return runningPrograms().isEmpty(); }, graceMs))
        return true;
    for (const int pid : runningPrograms())
        ::kill(pid, SIGKILL);
    // The result of this second wait is dropped, so the function returns false whenever SIGKILL
    // was needed.
    waitUntil([] { return runningPrograms().isEmpty(); }, graceMs);
    return false;
}

QList<QByteArray> procList(int pid, const char* file)
{
    QList<QByteArray> fields =
        readFile(QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(file))).split('\0');
    // Each field ends in a NUL, so splitting leaves one empty element at the end. For example,
    // "a\0b\0" splits into ["a", "b", ""], which becomes ["a", "b"].
    if (!fields.isEmpty() && fields.constLast().isEmpty())
        fields.removeLast();
    return fields;
}

} // namespace InstalledTree
