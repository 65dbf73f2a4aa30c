#pragma once

#include "core/AppEntry.h"
#include "core/ProcessManager.h"

#include "TestEnvironment.h"

#include <QStringList>
#include <QTest>

// An app entry running a command in a folder of the test.
inline AppEntry appEntry(const QString& id, const QString& command, const QString& folder)
{
    AppEntry entry;
    entry.id = id;
    entry.name = QStringLiteral("App ") + id;
    entry.folder = folder;
    entry.command = command;
    return entry;
}

inline QStringList texts(const AppProcess& process)
{
    QStringList result;
    for (const LogLine& line : process.lines())
        result.append(line.text);
    return result;
}

inline QStringList systemTexts(const AppProcess& process)
{
    QStringList result;
    for (const LogLine& line : process.lines()) {
        if (line.source == LogLine::Source::system)
            result.append(line.text);
    }
    return result;
}

// A long-running app that says "ready" from a process that does not ignore SIGTERM: an
// interactive login shell ignores it while it starts, so tests stop apps only after that.
inline const QString sleeper = QStringLiteral("exec sh -c 'echo ready; exec sleep 60'");
// The same, but the whole group ignores SIGTERM.
inline const QString stubborn =
    QStringLiteral("exec sh -c \"trap '' TERM; echo ready; sleep 60 & wait\"");

inline bool waitUntilReady(const AppProcess& process)
{
    return waitUntil([&] { return texts(process).contains(QStringLiteral("ready")); }, 15000);
}

// Waits (generously) until the app is neither running nor stopping.
inline bool waitUntilInactive(const AppProcess& process, int timeoutMs = 15000)
{
    return waitUntil([&] { return !process.isActive(); }, timeoutMs);
}
