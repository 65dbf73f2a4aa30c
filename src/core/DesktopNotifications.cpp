#include "core/DesktopNotifications.h"

#include "core/ApplicationID.h"

#include <QDBusMessage>

namespace DesktopNotifications {

QString service()
{
    return QStringLiteral("org.freedesktop.Notifications");
}

QString objectPath()
{
    return QStringLiteral("/org/freedesktop/Notifications");
}

QString interface()
{
    return QStringLiteral("org.freedesktop.Notifications");
}

QDBusPendingCall post(const QDBusConnection& bus, const Notification& notification)
{
    QVariantMap hints = notification.hints;
    hints.insert(QStringLiteral("desktop-entry"), ApplicationID::value());
    QDBusMessage call = QDBusMessage::createMethodCall(service(), objectPath(), interface(),
                                                       QStringLiteral("Notify"));
    call << QStringLiteral("Orvane Deploy") << 0U << QString() << notification.summary
         << notification.body << notification.actions << hints << -1;
    return bus.asyncCall(call);
}

} // namespace DesktopNotifications
