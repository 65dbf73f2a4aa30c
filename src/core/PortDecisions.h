#pragma once

#include "core/PortConflict.h"
#include "core/PortOwner.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// What the port checks decide, apart from searching and asking: which local port an app's
// address uses, and whether the processes found on it stand in the app's way. Pure functions.
namespace PortDecisions {

// The local port of an address: only for a URL with a scheme on localhost, 127.0.0.1, ::1 or
// 0.0.0.0; its explicit port, else 80 for http and 443 for https.
[[nodiscard]] std::optional<quint16> localPort(const QUrl& url);
[[nodiscard]] std::optional<quint16> localPort(const std::optional<QUrl>& url);

// Who stands in the way of the app: the app's own groups are not a conflict; the first other
// owner is, recognised as one of our apps when its group is among the running ones.
[[nodiscard]] std::optional<PortConflict> conflict(const QList<PortOwner>& owners,
                                                   const QHash<qint32, QString>& runningGroups,
                                                   const QString& appID);

} // namespace PortDecisions
