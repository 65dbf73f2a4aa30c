#include "RelayProcess.h"

#include "TestEnvironment.h"

#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

QProcessEnvironment strippedEnvironment(const QStringList& extras)
{
    const passwd* user = ::getpwuid(::getuid());
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("root");
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), qEnvironmentVariable("HOME"));
    environment.insert(QStringLiteral("LOGNAME"), qEnvironmentVariable("LOGNAME", name));
    environment.insert(QStringLiteral("USER"), qEnvironmentVariable("USER", name));
    environment.insert(QStringLiteral("PATH"),
                       qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("SHELL"),
                       qEnvironmentVariable("SHELL", QStringLiteral("/bin/sh")));
    environment.insert(QStringLiteral("TERM"),
                       qEnvironmentVariable("TERM", QStringLiteral("dumb")));
    for (const QString& extra : extras) {
        const qsizetype equals = extra.indexOf(QLatin1Char('='));
        environment.insert(extra.left(equals), extra.mid(equals + 1));
    }
    return environment;
}

QString builtProgram()
{
    return QStringLiteral(ORVANE_EXECUTABLE);
}

QString builtRelay()
{
    return QFileInfo(builtProgram()).absolutePath() + QStringLiteral("/orvane-mcp");
}

RelayProcess::RelayProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, const QString& folder)
{
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(folder);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { collect(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { collect(); });
    m_process.start(program, arguments);
}

RelayProcess::~RelayProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void RelayProcess::collect()
{
    m_output += m_process.readAllStandardOutput();
    m_errors += m_process.readAllStandardError();
}

bool RelayProcess::waitForOutput(qsizetype size, int timeoutMs)
{
    return waitUntil([&] { return m_output.size() >= size; }, timeoutMs);
}

bool RelayProcess::waitForExit(int timeoutMs)
{
    const bool ended =
        waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    collect();
    return ended;
}
