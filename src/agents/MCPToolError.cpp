#include "agents/MCPToolError.h"

MCPToolError::MCPToolError(Kind kind, QString subject, QString reason)
    : m_kind(kind)
    , m_subject(std::move(subject))
    , m_reason(std::move(reason))
{}

MCPToolError MCPToolError::missingArgument(const QString& name)
{
    return MCPToolError(Kind::MissingArgument, name);
}

MCPToolError MCPToolError::invalidArgument(const QString& name, const QString& reason)
{
    return MCPToolError(Kind::InvalidArgument, name, reason);
}

MCPToolError MCPToolError::appNotFound(const QString& value)
{
    return MCPToolError(Kind::AppNotFound, value);
}

MCPToolError MCPToolError::unknownTool(const QString& name)
{
    return MCPToolError(Kind::UnknownTool, name);
}

MCPToolError MCPToolError::notPermitted(const QString& name)
{
    return MCPToolError(Kind::NotPermitted, name);
}

QString MCPToolError::description() const
{
    switch (m_kind) {
    case Kind::MissingArgument:
        return QStringLiteral("Missing required argument '") + m_subject + QStringLiteral("'.");
    case Kind::InvalidArgument:
        return QStringLiteral("Invalid argument '") + m_subject + QStringLiteral("': ") + m_reason;
    case Kind::AppNotFound:
        return QStringLiteral("No app with id or name '") + m_subject +
               QStringLiteral("'. Use list_apps to see the registered apps.");
    case Kind::UnknownTool:
        return QStringLiteral("Unknown tool '") + m_subject + QStringLiteral("'.");
    case Kind::NotPermitted:
        return QStringLiteral("The tool '") + m_subject +
               QStringLiteral(
                   "' is not allowed in Orvane Deploy \u203a Settings \u203a AI agents.");
    }
    return {};
}
