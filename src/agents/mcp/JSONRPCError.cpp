#include "agents/mcp/JSONRPCError.h"

#include <cmath>

namespace {

JSONRPCError make(int code, const char* phrase, const QString& detail)
{
    QString message = QString::fromLatin1(phrase);
    if (!detail.isEmpty())
        message += QStringLiteral(": ") + detail;
    return {code, message};
}

} // namespace

JSONRPCError JSONRPCError::parseError()
{
    return make(ParseError, "Parse error", {});
}

JSONRPCError JSONRPCError::invalidRequest(const QString& detail)
{
    return make(InvalidRequest, "Invalid Request", detail);
}

JSONRPCError JSONRPCError::methodNotFound(const QString& method)
{
    return make(MethodNotFound, "Method not found", method);
}

JSONRPCError JSONRPCError::invalidParams(const QString& detail)
{
    return make(InvalidParams, "Invalid params", detail);
}

JSONRPCError JSONRPCError::internalError(const QString& detail)
{
    return make(InternalError, "Internal error", detail);
}

QJsonObject JSONRPCError::toJSON() const
{
    return {{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}

std::optional<JSONRPCError> JSONRPCError::fromJSON(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue code = object.value(QStringLiteral("code"));
    const QJsonValue message = object.value(QStringLiteral("message"));
    if (!value.isObject() || !code.isDouble() || !message.isString())
        return std::nullopt;
    const double number = code.toDouble();
    if (number != std::trunc(number) || std::fabs(number) > 2147483647.0)
        return std::nullopt;
    return JSONRPCError{static_cast<int>(number), message.toString()};
}
