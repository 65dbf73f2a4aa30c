#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A desktop notification service (org.freedesktop.Notifications) on the session bus, served
// from this process on a connection of its own, that records what it is asked to show and
// plays the user's clicks.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification
    {
        uint id = 0;
        QString appName;
        uint replacesID = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    // Takes the service's name on the session bus; registered() says whether that worked.
    FakeNotificationService();
    ~FakeNotificationService() override;

    [[nodiscard]] bool registered() const { return m_registered; }
    [[nodiscard]] const QList<Notification>& notifications() const { return m_notifications; }

    // What a notification server reports when the user clicks a notification: the action, and
    // the notification closing as dismissed.
    void click(uint id, const QString& actionKey = QStringLiteral("default"));
    void emitActionInvoked(uint id, const QString& actionKey);
    void emitNotificationClosed(uint id, uint reason);

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesID, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_registered = false;
    QList<Notification> m_notifications;
    uint m_lastID = 0;
};
