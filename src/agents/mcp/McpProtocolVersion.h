#pragma once

#include <QString>
#include <QStringList>

// The protocol revisions this server speaks, newest first.
namespace McpProtocolVersion {

[[nodiscard]] QStringList supported();
[[nodiscard]] QString newest();
// The client's revision when we speak it, otherwise our newest: the client then decides
// whether it can go on.
[[nodiscard]] QString negotiate(const QString& requested);

} // namespace McpProtocolVersion
