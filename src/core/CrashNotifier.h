#pragma once

#include "core/Preferences.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Tells the user, through the desktop's notification service, that an app ended on its own
// with a failure, and brings that app forward when the notification is clicked.
// "Authorised" here means that a notification service answers: without one nothing is posted
// and the app's log and status still show the exit.
class CrashNotifier : public QObject
{
    Q_OBJECT

public:
    // Shows the main window and selects the app, when there is one (the window router).
    using Router = std::function<void(std::optional<QString> appID)>;

    // One notification of ours that the service still shows.
    struct Posted
    {
        // "exit-" + app identifier + "-" + a fresh UUID: every exit is a notification of its own.
        QString identifier;
        // The notification's user information under appIDKey.
        QString appID;

        bool operator==(const Posted&) const = default;
    };

    static constexpr auto appIDKey = "appID";

    explicit CrashNotifier(Router router, QDBusConnection bus = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);

    // Posts "<name> si è interrotta" with the reason as its body, unless the user turned
    // notifiesUnexpectedExits off. Returns at once; a failed post is dropped.
    void notify(const QString& appID, const QString& name, const QString& reason);

    // Ours, by the id the notification service gave them, until the service closes them.
    [[nodiscard]] const QHash<uint, Posted>& posted() const { return m_posted; }

Q_SIGNALS:
    void postedChanged();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    Router m_router;
    Preferences m_preferences;
    QHash<uint, Posted> m_posted;
};
