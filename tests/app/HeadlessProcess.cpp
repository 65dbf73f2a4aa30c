#include "HeadlessProcess.h"

#include "core/ApplicationID.h"

#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcessEnvironment>

HeadlessProcess::HeadlessProcess(QStringList arguments)
{
    m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    m_process.start(QStringLiteral(ORVANE_EXECUTABLE), arguments);
}

HeadlessProcess::~HeadlessProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool HeadlessProcess::waitForEnd(int timeoutMs)
{
    return waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

QString HeadlessProcess::errorOutput()
{
    m_error += m_process.readAllStandardError();
    return QString::fromUtf8(m_error);
}

QString HeadlessProcess::standardOutput()
{
    return QString::fromUtf8(m_process.readAllStandardOutput());
}

bool applicationNameIsOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(ApplicationID::value());
}
