#pragma once

#include <QString>
#include <QStringList>

// The protocol revisions this server speaks, newest first.
namespace MCPProtocolVersion {

[[nodiscard]] QStringList supported();
[[nodiscard]] QString newest();
// The client's revision when we speak it, otherwise our newest: the client then decides
// whether it can go on.
[[nodiscard]] QString negotiate(const QString& requested);

} // namespace MCPProtocolVersion
