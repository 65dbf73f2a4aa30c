#include "agents/mcp/McpToolDescriptor.h"

QJsonObject McpToolDescriptor::toJson() const
{
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("inputSchema"), inputSchema},
        {QStringLiteral("annotations"),
         QJsonObject{{QStringLiteral("readOnlyHint"), readOnlyHint}}},
    };
}
