#include "FakeStatusNotifierWatcher.h"

#include <QUuid>

namespace {

const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString objectPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher()
    : m_connectionName(QStringLiteral("fake-tray-host-") + QUuid::createUuid().toString())
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    m_registered = m_connection.isConnected()
                   && m_connection.registerObject(objectPath, this,
                                                  QDBusConnection::ExportAllSlots
                                                      | QDBusConnection::ExportAllSignals
                                                      | QDBusConnection::ExportAllProperties)
                   && m_connection.registerService(service);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    m_connection.unregisterService(service);
    m_connection.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& item)
{
    m_items.append(item);
    Q_EMIT StatusNotifierItemRegistered(item);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&)
{
    Q_EMIT StatusNotifierHostRegistered();
}
