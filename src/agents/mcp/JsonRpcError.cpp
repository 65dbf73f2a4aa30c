#include "agents/mcp/JsonRpcError.h"

#include <cmath>

namespace {

JsonRpcError make(int code, const char* phrase, const QString& detail)
{
    QString message = QString::fromLatin1(phrase);
    if (!detail.isEmpty())
        message += QStringLiteral(": ") + detail;
    return {code, message};
}

} // namespace

JsonRpcError JsonRpcError::parseError()
{
    return make(ParseError, "Parse error", {});
}

JsonRpcError JsonRpcError::invalidRequest(const QString& detail)
{
    return make(InvalidRequest, "Invalid Request", detail);
}

JsonRpcError JsonRpcError::methodNotFound(const QString& method)
{
    return make(MethodNotFound, "Method not found", method);
}

JsonRpcError JsonRpcError::invalidParams(const QString& detail)
{
    return make(InvalidParams, "Invalid params", detail);
}

JsonRpcError JsonRpcError::internalError(const QString& detail)
{
    return make(InternalError, "Internal error", detail);
}

QJsonObject JsonRpcError::toJson() const
{
    return {{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}

std::optional<JsonRpcError> JsonRpcError::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue code = object.value(QStringLiteral("code"));
    const QJsonValue message = object.value(QStringLiteral("message"));
    if (!value.isObject() || !code.isDouble() || !message.isString())
        return std::nullopt;
    const double number = code.toDouble();
    if (number != std::trunc(number) || std::fabs(number) > 2147483647.0)
        return std::nullopt;
    return JsonRpcError{static_cast<int>(number), message.toString()};
}
