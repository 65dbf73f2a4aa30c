#include "core/CrashNotifier.h"

#include "core/DesktopNotifications.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

namespace {

// The action a notification service reports when the notification itself is clicked.
const QString defaultAction = QStringLiteral("default");

} // namespace

CrashNotifier::CrashNotifier(Router router, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_router(std::move(router))
{
    // Bound to the service's name, so only the notification service's own signals arrive.
    m_bus.connect(DesktopNotifications::service(), DesktopNotifications::objectPath(),
                  DesktopNotifications::interface(), QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(DesktopNotifications::service(), DesktopNotifications::objectPath(),
                  DesktopNotifications::interface(), QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void CrashNotifier::notify(const QString& appID, const QString& name, const QString& reason)
{
    if (!m_preferences.boolValue(QStringLiteral("notifiesUnexpectedExits"), true))
        return;

    const Posted posted{
        QStringLiteral("exit-%1-%2").arg(appID, QUuid::createUuid().toString(QUuid::WithoutBraces)),
        appID};
    DesktopNotifications::Notification notification;
    notification.summary = (name.isEmpty() ? appID : name) + QStringLiteral(" si è interrotta");
    notification.body = reason;
    notification.actions = QStringList{defaultAction, QStringLiteral("Mostra")};
    notification.hints.insert(QStringLiteral("sound-name"), QStringLiteral("dialog-warning"));
    auto* watcher =
        new QDBusPendingCallWatcher(DesktopNotifications::post(m_bus, notification), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, posted](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                // No service, or one that refused: the exit stays visible in the app's log.
                if (reply.isError())
                    return;
                m_posted.insert(reply.value(), posted);
                Q_EMIT postedChanged();
            });
}

void CrashNotifier::onActionInvoked(uint id, const QString& actionKey)
{
    const auto found = m_posted.constFind(id);
    if (found == m_posted.cend() || actionKey != defaultAction)
        return;
    if (m_router)
        m_router(found->appID);
}

void CrashNotifier::onNotificationClosed(uint id, uint)
{
    if (m_posted.remove(id))
        Q_EMIT postedChanged();
}
