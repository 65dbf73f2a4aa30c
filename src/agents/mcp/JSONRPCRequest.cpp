#include "agents/mcp/JSONRPCRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace {

constexpr double maxExactInteger = 9007199254740991.0; // 2^53 - 1

} // namespace

bool JSONRPCRequest::isValidID(const QJsonValue& id)
{
    if (id.isString())
        return true;
    if (!id.isDouble())
        return false;
    const double number = id.toDouble();
    return std::isfinite(number) && number == std::trunc(number)
           && std::fabs(number) <= maxExactInteger;
}

std::expected<JSONRPCRequest, JSONRPCResponse> JSONRPCRequest::parse(const QByteArray& bytes)
{
    const auto refuse = [](const QJsonValue& id, const JSONRPCError& error) {
        return std::unexpected(JSONRPCResponse::failure(id, error));
    };
    // QJsonDocument reads only objects and arrays at the top; inside brackets it reads any value,
    // and "[X]" is an array of exactly one element exactly when X is one JSON value.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson('[' + bytes + ']', &parseError);
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1)
        return refuse(QJsonValue(), JSONRPCError::parseError());
    const QJsonValue message = document.array().at(0);
    if (message.isArray())
        return refuse(QJsonValue(),
                      JSONRPCError::invalidRequest(QStringLiteral("batches are not supported")));
    if (!message.isObject())
        return refuse(QJsonValue(),
                      JSONRPCError::invalidRequest(QStringLiteral("a message is a JSON object")));

    const QJsonObject object = message.toObject();
    const bool hasID = object.contains(QStringLiteral("id"));
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue echo = isValidID(id) ? id : QJsonValue();
    if (object.value(QStringLiteral("jsonrpc")) != QJsonValue(QStringLiteral("2.0")))
        return refuse(echo,
                      JSONRPCError::invalidRequest(QStringLiteral("\"jsonrpc\" must be \"2.0\"")));
    if (hasID && !isValidID(id))
        return refuse(QJsonValue(), JSONRPCError::invalidRequest(
                                        QStringLiteral("\"id\" must be a string or an integer")));
    const QJsonValue method = object.value(QStringLiteral("method"));
    if (!method.isString())
        return refuse(echo,
                      JSONRPCError::invalidRequest(QStringLiteral("\"method\" must be a string")));

    JSONRPCRequest request;
    if (hasID)
        request.id = id;
    request.method = method.toString();
    if (object.contains(QStringLiteral("params")))
        request.params = object.value(QStringLiteral("params"));
    return request;
}

QJsonObject JSONRPCRequest::toJSON() const
{
    QJsonObject object{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("method"), method}};
    if (id)
        object.insert(QStringLiteral("id"), *id);
    if (!params.isUndefined())
        object.insert(QStringLiteral("params"), params);
    return object;
}
