#include "agents/mcp/MCPToolResult.h"

#include <QJsonArray>

QJsonObject MCPToolResult::toJSON() const
{
    const QJsonObject item{{QStringLiteral("type"), QStringLiteral("text")},
                           {QStringLiteral("text"), text}};
    QJsonObject object{{QStringLiteral("content"), QJsonArray{item}}};
    if (structuredContent)
        object.insert(QStringLiteral("structuredContent"), *structuredContent);
    if (isError)
        object.insert(QStringLiteral("isError"), true);
    return object;
}

std::expected<MCPToolResult, QString> MCPToolResult::fromJSON(const QJsonObject& object)
{
    const QJsonArray content = object.value(QStringLiteral("content")).toArray();
    const QJsonObject item = content.size() == 1 ? content.at(0).toObject() : QJsonObject();
    if (content.size() != 1
        || item.value(QStringLiteral("type")) != QJsonValue(QStringLiteral("text"))
        || !item.value(QStringLiteral("text")).isString())
        return std::unexpected(QStringLiteral("content must be one text item"));
    MCPToolResult result{item.value(QStringLiteral("text")).toString(), std::nullopt, false};
    const QJsonValue structured = object.value(QStringLiteral("structuredContent"));
    if (!structured.isUndefined()) {
        if (!structured.isObject())
            return std::unexpected(QStringLiteral("structuredContent must be an object"));
        result.structuredContent = structured.toObject();
    }
    const QJsonValue isError = object.value(QStringLiteral("isError"));
    if (!isError.isUndefined() && !isError.isBool())
        return std::unexpected(QStringLiteral("isError must be a boolean"));
    result.isError = isError.toBool(false);
    return result;
}
