#include "agents/mcp/JsonRpcResponse.h"

#include "agents/mcp/JsonRpcRequest.h"

#include <QJsonDocument>

JsonRpcResponse JsonRpcResponse::success(const QJsonValue& id, const QJsonObject& result)
{
    return {id, result};
}

JsonRpcResponse JsonRpcResponse::failure(const QJsonValue& id, const JsonRpcError& error)
{
    return {id, error};
}

QJsonObject JsonRpcResponse::toJson() const
{
    QJsonObject object{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), id}};
    if (const auto* error = std::get_if<JsonRpcError>(&outcome))
        object.insert(QStringLiteral("error"), error->toJson());
    else
        object.insert(QStringLiteral("result"), std::get<QJsonObject>(outcome));
    return object;
}

QByteArray JsonRpcResponse::toBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::expected<JsonRpcResponse, QString> JsonRpcResponse::fromJson(const QJsonObject& object)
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
        if (!JsonRpcRequest::isValidId(id))
            return std::unexpected(QStringLiteral("\"id\" is not a string or an integer"));
        const QJsonValue result = object.value(QStringLiteral("result"));
        if (!result.isObject())
            return std::unexpected(QStringLiteral("\"result\" is not an object"));
        return success(id, result.toObject());
    }
    if (!id.isNull() && !JsonRpcRequest::isValidId(id))
        return std::unexpected(QStringLiteral("\"id\" is not a string, an integer or null"));
    const auto error = JsonRpcError::fromJson(object.value(QStringLiteral("error")));
    if (!error)
        return std::unexpected(QStringLiteral("\"error\" lacks an integral code or a message"));
    return failure(id, *error);
}
