#include "agents/mcp/MCPToolDescriptor.h"

QJsonObject MCPToolDescriptor::toJSON() const
{
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("inputSchema"), inputSchema},
        {QStringLiteral("annotations"),
         QJsonObject{{QStringLiteral("readOnlyHint"), readOnlyHint}}},
    };
}
