#pragma once

#include "core/PortOwner.h"

#include <QString>
#include <QStringList>

// One warning of a port check, to be shown as a modal alert (first button the default). The
// answer is the index of the chosen button.
struct PortAlert
{
    QString message;
    QString informativeText;
    QStringList buttons;

    bool operator==(const PortAlert&) const = default;

    // The port is held by a process that is not one of the application's apps.
    [[nodiscard]] static PortAlert foreignHolder(quint16 port, const QString& appName,
                                                 const PortOwner& owner);
    // The port is held by the group of another of the application's apps.
    [[nodiscard]] static PortAlert appHolder(quint16 port, const QString& holderName,
                                             const PortOwner& owner);
    // SIGTERM could not be sent; errorNumber is the errno of kill().
    [[nodiscard]] static PortAlert stopFailed(const PortOwner& owner, int errorNumber);
    // The process survived SIGTERM for the whole wait.
    [[nodiscard]] static PortAlert notClosed(quint16 port, const PortOwner& owner);
    // SIGKILL could not be sent; errorNumber is the errno of kill().
    [[nodiscard]] static PortAlert killFailed(const PortOwner& owner, int errorNumber);
    // The port is still taken after the holder was asked to go.
    [[nodiscard]] static PortAlert stillTaken(quint16 port, const QString& appName);

    // The owner as the alerts show it: "name (PID pid)".
    [[nodiscard]] static QString ownerText(const PortOwner& owner);
};
