#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

// A desktop's tray host as programs find it on the session bus: the StatusNotifierWatcher
// (org.kde.StatusNotifierWatcher) of KDE's panel, GNOME's AppIndicator extension and others,
// saying that a host shows the icons registered with it. Served from this process on a connection
// of its own; records the icons that register.
class FakeStatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    // Takes the watcher's name on the session bus; registered() says whether that worked.
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher() override;

    [[nodiscard]] bool registered() const { return m_registered; }
    [[nodiscard]] bool isStatusNotifierHostRegistered() const { return true; }
    [[nodiscard]] int protocolVersion() const { return 0; }
    // The icons registered so far, by the service names they gave.
    [[nodiscard]] QStringList registeredItems() const { return m_items; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_registered = false;
    QStringList m_items;
};
