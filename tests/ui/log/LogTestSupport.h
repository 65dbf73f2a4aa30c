#pragma once

#include "../../core/ProcessManagerTestSupport.h"

#include <QDir>
#include <QFile>

// Waits as long as a loaded machine may take to start a login shell and let it write.
inline bool waitForOutput(const std::function<bool()>& condition)
{
    return waitUntil(condition, 15000);
}

// An app that writes numbered lines ("line 1", "line 2", ...) in steps: the first count at once,
// each later one when the test creates the file "go<step>" in the folder, then sleeps. It runs in
// a plain shell, which (unlike the interactive login shell around it) stops at SIGTERM at once.
inline QString steppedWriter(const QList<int>& counts)
{
    QString command;
    int written = 0;
    for (int step = 0; step < counts.size(); ++step) {
        if (step > 0) {
            command += QStringLiteral("until [ -e go%1 ]; do sleep 0.02; done; ").arg(step);
        }
        command += QStringLiteral("seq -f \"line %g\" %1 %2; ")
                       .arg(written + 1)
                       .arg(written + counts.at(step));
        written += counts.at(step);
    }
    return QStringLiteral("exec sh -c '") + command + QStringLiteral("exec sleep 60'");
}

inline void releaseStep(const QString& folder, int step)
{
    QFile file(QDir(folder).filePath(QStringLiteral("go%1").arg(step)));
    static_cast<void>(file.open(QIODevice::WriteOnly));
}

// The number of the last "line N" the log holds, 0 before any.
inline int lastLineNumber(const AppProcess& process)
{
    for (auto line = process.lines().crbegin(); line != process.lines().crend(); ++line) {
        if (line->text.startsWith(QStringLiteral("line ")))
            return line->text.mid(5).toInt();
    }
    return 0;
}
