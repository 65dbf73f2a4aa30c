#pragma once

#include <QDBusConnection>
#include <QString>

// The number of active apps on the program's launcher icon, through the
// com.canonical.Unity.LauncherEntry "Update" signal that KDE, Dash to Dock and other docks read:
// the count when it is 1 or more, no badge at 0.
class LauncherBadge
{
public:
    static constexpr auto interfaceName = "com.canonical.Unity.LauncherEntry";
    static constexpr auto objectPath = "/dev/orvane/Deploy";

    explicit LauncherBadge(QDBusConnection bus = QDBusConnection::sessionBus());

    // "application://<application id>.desktop": the desktop entry the docks match.
    [[nodiscard]] static QString appURI();

    // Sends the signal; false when the bus did not take it (no session bus).
    bool setCount(int count);

private:
    QDBusConnection m_bus;
};
