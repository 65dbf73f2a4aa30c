#include "app/SingleInstance.h"

#include "core/ApplicationID.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <utility>

namespace {

// A copy that holds the name but takes longer than this to answer is considered stuck.
constexpr int activationTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{}

SingleInstance::~SingleInstance()
{
    if (!m_holdsName)
        return;
    m_bus.unregisterService(ApplicationID::value());
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

SingleInstance::Outcome SingleInstance::claim()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Outcome::noBus;
    const QString path = QString::fromLatin1(objectPath);
    // The object first, so that whoever sees the name can call it at once.
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots))
        return Outcome::noBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(ApplicationID::value(),
                                           QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_holdsName = true;
        return Outcome::primary;
    }
    m_bus.unregisterObject(path);
    if (!reply.isValid())
        return Outcome::noBus;
    return activateRunningCopy();
}

SingleInstance::Outcome SingleInstance::activateRunningCopy()
{
    if (!m_bus.isConnected())
        return Outcome::noBus;
    QDBusMessage call = QDBusMessage::createMethodCall(
        ApplicationID::value(), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
        QStringLiteral("Activate"));
    // A name nobody holds must not make the bus start yet another copy to answer.
    call.setAutoStartService(false);
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, activationTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage ? Outcome::activatedOther
                                                       : Outcome::otherDidNotAnswer;
}

void SingleInstance::Activate()
{
    Q_EMIT activationRequested();
}
