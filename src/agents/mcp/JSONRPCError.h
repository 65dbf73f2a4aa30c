#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The error member of a JSON-RPC 2.0 response. Messages are the standard phrases, followed by
// ": " and a detail when one helps the peer's developer.
struct JSONRPCError
{
    static constexpr int ParseError = -32700;
    static constexpr int InvalidRequest = -32600;
    static constexpr int MethodNotFound = -32601;
    static constexpr int InvalidParams = -32602;
    static constexpr int InternalError = -32603;

    int code = InternalError;
    QString message;

    bool operator==(const JSONRPCError&) const = default;

    [[nodiscard]] static JSONRPCError parseError();
    [[nodiscard]] static JSONRPCError invalidRequest(const QString& detail = {});
    [[nodiscard]] static JSONRPCError methodNotFound(const QString& method = {});
    [[nodiscard]] static JSONRPCError invalidParams(const QString& detail = {});
    [[nodiscard]] static JSONRPCError internalError(const QString& detail = {});

    // {"code": C, "message": M}; no "data" member is ever produced.
    [[nodiscard]] QJsonObject toJSON() const;
    // An object with an integral "code" and a string "message" ("data" is tolerated).
    [[nodiscard]] static std::optional<JSONRPCError> fromJSON(const QJsonValue& value);
};
