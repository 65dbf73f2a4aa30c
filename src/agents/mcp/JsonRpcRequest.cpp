#include "agents/mcp/JsonRpcRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace {

constexpr double maxExactInteger = 9007199254740991.0; // 2^53 - 1

} // namespace

bool JsonRpcRequest::isValidId(const QJsonValue& id)
{
    if (id.isString())
        return true;
    if (!id.isDouble())
        return false;
    const double number = id.toDouble();
    return std::isfinite(number) && number == std::trunc(number) &&
           std::fabs(number) <= maxExactInteger;
}

std::expected<JsonRpcRequest, JsonRpcResponse> JsonRpcRequest::parse(const QByteArray& bytes)
{
    const auto refuse = [](const QJsonValue& id, const JsonRpcError& error) {
        return std::unexpected(JsonRpcResponse::failure(id, error));
    };
    // QJsonDocument reads only objects and arrays at the top; inside brackets it reads any value,
    // and "[X]" is an array of exactly one element exactly when X is one JSON value.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson('[' + bytes + ']', &parseError);
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1)
        return refuse(QJsonValue(), JsonRpcError::parseError());
    const QJsonValue message = document.array().at(0);
    if (message.isArray())
        return refuse(QJsonValue(),
                      JsonRpcError::invalidRequest(QStringLiteral("batches are not supported")));
    if (!message.isObject())
        return refuse(QJsonValue(),
                      JsonRpcError::invalidRequest(QStringLiteral("a message is a JSON object")));

    const QJsonObject object = message.toObject();
    const bool hasId = object.contains(QStringLiteral("id"));
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue echo = isValidId(id) ? id : QJsonValue();
    if (object.value(QStringLiteral("jsonrpc")) != QJsonValue(QStringLiteral("2.0")))
        return refuse(echo,
                      JsonRpcError::invalidRequest(QStringLiteral("\"jsonrpc\" must be \"2.0\"")));
    if (hasId && !isValidId(id))
        return refuse(QJsonValue(), JsonRpcError::invalidRequest(
                                        QStringLiteral("\"id\" must be a string or an integer")));
    const QJsonValue method = object.value(QStringLiteral("method"));
    if (!method.isString())
        return refuse(echo,
                      JsonRpcError::invalidRequest(QStringLiteral("\"method\" must be a string")));

    JsonRpcRequest request;
    if (hasId)
        request.id = id;
    request.method = method.toString();
    if (object.contains(QStringLiteral("params")))
        request.params = object.value(QStringLiteral("params"));
    return request;
}

QJsonObject JsonRpcRequest::toJson() const
{
    QJsonObject object{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("method"), method}};
    if (id)
        object.insert(QStringLiteral("id"), *id);
    if (!params.isUndefined())
        object.insert(QStringLiteral("params"), params);
    return object;
}
