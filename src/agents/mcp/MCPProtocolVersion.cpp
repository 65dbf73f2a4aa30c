#include "agents/mcp/MCPProtocolVersion.h"

namespace MCPProtocolVersion {

QStringList supported()
{
    return {QStringLiteral("2025-11-25"), QStringLiteral("2025-06-18"),
            QStringLiteral("2025-03-26"), QStringLiteral("2024-11-05")};
}

QString newest()
{
    return supported().constFirst();
}

QString negotiate(const QString& requested)
{
    return supported().contains(requested) ? requested : newest();
}

} // namespace MCPProtocolVersion
