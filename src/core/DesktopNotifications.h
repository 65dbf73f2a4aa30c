#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The desktop's notification service (org.freedesktop.Notifications) as the program posts to it:
// under its own name, tied to its desktop entry, shown until the user or the service closes it.
// Whoever posts watches the reply and the service's signals itself.
namespace DesktopNotifications {

[[nodiscard]] QString service();
[[nodiscard]] QString objectPath();
[[nodiscard]] QString interface();

struct Notification
{
    QString summary;
    QString body;
    // Pairs of an action's key and its label; "default" is a click on the notification itself.
    QStringList actions;
    // Besides the desktop-entry hint, which every notification of ours carries.
    QVariantMap hints;
};

// Sends Notify without waiting; the reply carries the id the service gave the notification, or
// the error when no service answers.
[[nodiscard]] QDBusPendingCall post(const QDBusConnection& bus, const Notification& notification);

} // namespace DesktopNotifications
