#include "agents/mcp/JSONRPCResponse.h"

#include "agents/mcp/JSONRPCRequest.h"

#include <QJsonDocument>

JSONRPCResponse JSONRPCResponse::success(const QJsonValue& id, const QJsonObject& result)
{
    return {id, result};
}

JSONRPCResponse JSONRPCResponse::failure(const QJsonValue& id, const JSONRPCError& error)
{
    return {id, error};
}

QJsonObject JSONRPCResponse::toJSON() const
{
    QJsonObject object{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), id}};
    if (const auto* error = std::get_if<JSONRPCError>(&outcome))
        object.insert(QStringLiteral("error"), error->toJSON());
    else
        object.insert(QStringLiteral("result"), std::get<QJsonObject>(outcome));
    return object;
}

QByteArray JSONRPCResponse::toBytes() const
{
    return QJsonDocument(toJSON()).toJson(QJsonDocument::Compact);
}

std::expected<JSONRPCResponse, QString> JSONRPCResponse::fromJSON(const QJsonObject& object)
{
    if (object.value(QStringLiteral("jsonrpc")) != QJsonValue(QStringLiteral("2.0")))
        return std::unexpected(QStringLiteral("\"jsonrpc\" is not \"2.0\""));
    if (!object.contains(QStringLiteral("id")))
        return std::unexpected(QStringLiteral("\"id\" is missing"));
    const QJsonValue id = object.value(QStringLiteral("id"));
    const bool hasResult = object.contains(QStringLiteral("result"));
    const bool hasError = object.contains(QStringLiteral("error"));
    if (object.size() != 3 || hasResult == hasError)
        return std::unexpected(
            QStringLiteral("a response holds exactly jsonrpc, id and one of result or error"));
    if (hasResult) {
        if (!JSONRPCRequest::isValidID(id))
            return std::unexpected(QStringLiteral("\"id\" is not a string or an integer"));
        const QJsonValue result = object.value(QStringLiteral("result"));
        if (!result.isObject())
            return std::unexpected(QStringLiteral("\"result\" is not an object"));
        return success(id, result.toObject());
    }
    if (!id.isNull() && !JSONRPCRequest::isValidID(id))
        return std::unexpected(QStringLiteral("\"id\" is not a string, an integer or null"));
    const auto error = JSONRPCError::fromJSON(object.value(QStringLiteral("error")));
    if (!error)
        return std::unexpected(QStringLiteral("\"error\" lacks an integral code or a message"));
    return failure(id, *error);
}
