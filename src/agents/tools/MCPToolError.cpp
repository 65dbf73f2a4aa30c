#include "agents/tools/MCPToolError.h"

MCPToolError::MCPToolError(Kind kind, QString subject, QString reason)
    : m_kind(kind)
    , m_subject(std::move(subject))
    , m_reason(std::move(reason))
{}

MCPToolError MCPToolError::missingArgument(const QString& name)
{
    return MCPToolError(Kind::missingArgument, name);
}

MCPToolError MCPToolError::invalidArgument(const QString& name, const QString& reason)
{
    return MCPToolError(Kind::invalidArgument, name, reason);
}

MCPToolError MCPToolError::appNotFound(const QString& value)
{
    return MCPToolError(Kind::appNotFound, value);
}

MCPToolError MCPToolError::unknownTool(const QString& name)
{
    return MCPToolError(Kind::unknownTool, name);
}

MCPToolError MCPToolError::notPermitted(const QString& name)
{
    return MCPToolError(Kind::notPermitted, name);
}

QString MCPToolError::description() const
{
    switch (m_kind) {
    case Kind::missingArgument:
        return QStringLiteral("Missing required argument '") + m_subject + QStringLiteral("'.");
    case Kind::invalidArgument:
        return QStringLiteral("Invalid argument '") + m_subject + QStringLiteral("': ") + m_reason;
    case Kind::appNotFound:
        return QStringLiteral("No app with id or name '") + m_subject
               + QStringLiteral("'. Use list_apps to see the registered apps.");
    case Kind::unknownTool:
        return QStringLiteral("Unknown tool '") + m_subject + QStringLiteral("'.");
    case Kind::notPermitted:
        return QStringLiteral("The tool '") + m_subject
               + QStringLiteral(
                   "' is not allowed in Orvane Deploy \u203a Settings \u203a AI agents.");
    }
    return {};
}
