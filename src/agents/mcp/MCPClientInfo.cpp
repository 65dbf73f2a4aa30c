#include "agents/mcp/MCPClientInfo.h"

std::expected<MCPClientInfo, QString> MCPClientInfo::fromJSON(const QJsonObject& object)
{
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue title = object.value(QStringLiteral("title"));
    if (!name.isString())
        return std::unexpected(QStringLiteral("clientInfo.name must be a string"));
    if (!version.isString())
        return std::unexpected(QStringLiteral("clientInfo.version must be a string"));
    if (!title.isUndefined() && !title.isString())
        return std::unexpected(QStringLiteral("clientInfo.title must be a string"));
    MCPClientInfo info{name.toString(), std::nullopt, version.toString()};
    if (title.isString())
        info.title = title.toString();
    return info;
}

QJsonObject MCPClientInfo::toJSON() const
{
    QJsonObject object{{QStringLiteral("name"), name}, {QStringLiteral("version"), version}};
    if (title)
        object.insert(QStringLiteral("title"), *title);
    return object;
}
