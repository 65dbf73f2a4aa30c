#include "FakeNotificationService.h"

#include <QDBusMessage>
#include <QUuid>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

FakeNotificationService::FakeNotificationService()
    : m_connectionName(QStringLiteral("fake-notifications-") + QUuid::createUuid().toString())
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    m_registered = m_connection.isConnected()
                   && m_connection.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)
                   && m_connection.registerService(service);
}

FakeNotificationService::~FakeNotificationService()
{
    m_connection.unregisterService(service);
    m_connection.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

uint FakeNotificationService::Notify(const QString& appName, uint replacesID,
                                     const QString& appIcon, const QString& summary,
                                     const QString& body, const QStringList& actions,
                                     const QVariantMap& hints, int expireTimeout)
{
    m_notifications.append(
        {++m_lastID, appName, replacesID, appIcon, summary, body, actions, hints, expireTimeout});
    return m_lastID;
}

void FakeNotificationService::CloseNotification(uint id)
{
    emitNotificationClosed(id, 3);
}

QStringList FakeNotificationService::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
}

QString FakeNotificationService::GetServerInformation(QString& vendor, QString& version,
                                                      QString& specVersion)
{
    vendor = QStringLiteral("Orvane tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

void FakeNotificationService::click(uint id, const QString& actionKey)
{
    emitActionInvoked(id, actionKey);
    emitNotificationClosed(id, 2);
}

void FakeNotificationService::emitActionInvoked(uint id, const QString& actionKey)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, interface, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    m_connection.send(signal);
}

void FakeNotificationService::emitNotificationClosed(uint id, uint reason)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, interface, QStringLiteral("NotificationClosed"));
    signal << id << reason;
    m_connection.send(signal);
}
