#include "BadgeObserver.h"

#include "app/LauncherBadge.h"

namespace {

const QString connectionName = QStringLiteral("badge-observer");

} // namespace

BadgeObserver::BadgeObserver()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    m_listening = m_connection.connect(
        QString(), QString(), QString::fromLatin1(LauncherBadge::interfaceName),
        QStringLiteral("Update"), this, SLOT(onUpdate(QString, QVariantMap)));
}

BadgeObserver::~BadgeObserver()
{
    QDBusConnection::disconnectFromBus(connectionName);
}

void BadgeObserver::onUpdate(const QString& appURI, const QVariantMap& properties)
{
    m_updates.append(
        {appURI, properties.value(QStringLiteral("count")).toLongLong(),
         properties.value(QStringLiteral("count-visible")).toBool(),
         properties.value(QStringLiteral("count")).metaType().id() == QMetaType::LongLong});
}
