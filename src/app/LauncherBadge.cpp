#include "app/LauncherBadge.h"

#include "core/ApplicationID.h"

#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include <utility>

LauncherBadge::LauncherBadge(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

QString LauncherBadge::appURI()
{
    return QStringLiteral("application://") + ApplicationID::value() + QStringLiteral(".desktop");
}

bool LauncherBadge::setCount(int count)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                   QString::fromLatin1(interfaceName), QStringLiteral("Update"));
    const QVariantMap properties{
        {QStringLiteral("count"), QVariant::fromValue(qint64{count})},
        {QStringLiteral("count-visible"), count > 0},
    };
    signal << appURI() << properties;
    return m_bus.send(signal);
}
