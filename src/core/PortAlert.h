#pragma once

#include "core/PortOwner.h"
#include "core/Prompter.h"

#include <QString>

// The port guard's questions, each a warning whose first button is the default; the guard reads
// the answer by button index.
namespace PortAlert {

// The port is held by a process that is not one of the application's apps.
[[nodiscard]] Prompt foreignHolder(quint16 port, const QString& appName, const PortOwner& owner);
// The port is held by the group of another of the application's apps.
[[nodiscard]] Prompt appHolder(quint16 port, const QString& holderName, const PortOwner& owner);
// SIGTERM could not be sent; errorNumber is the errno of kill().
[[nodiscard]] Prompt stopFailed(const PortOwner& owner, int errorNumber);
// The process survived SIGTERM for the whole wait.
[[nodiscard]] Prompt notClosed(quint16 port, const PortOwner& owner);
// SIGKILL could not be sent; errorNumber is the errno of kill().
[[nodiscard]] Prompt killFailed(const PortOwner& owner, int errorNumber);
// The port is still taken after the holder was asked to go.
[[nodiscard]] Prompt stillTaken(quint16 port, const QString& appName);

// The owner as the alerts show it: "name (PID pid)".
[[nodiscard]] QString ownerText(const PortOwner& owner);

} // namespace PortAlert
