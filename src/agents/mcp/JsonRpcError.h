#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The error member of a JSON-RPC 2.0 response. Messages are the standard phrases, followed by
// ": " and a detail when one helps the peer's developer.
struct JsonRpcError
{
    static constexpr int ParseError = -32700;
    static constexpr int InvalidRequest = -32600;
    static constexpr int MethodNotFound = -32601;
    static constexpr int InvalidParams = -32602;
    static constexpr int InternalError = -32603;

    int code = InternalError;
    QString message;

    bool operator==(const JsonRpcError&) const = default;

    [[nodiscard]] static JsonRpcError parseError();
    [[nodiscard]] static JsonRpcError invalidRequest(const QString& detail = {});
    [[nodiscard]] static JsonRpcError methodNotFound(const QString& method = {});
    [[nodiscard]] static JsonRpcError invalidParams(const QString& detail = {});
    [[nodiscard]] static JsonRpcError internalError(const QString& detail = {});

    // {"code": C, "message": M}; no "data" member is ever produced.
    [[nodiscard]] QJsonObject toJson() const;
    // An object with an integral "code" and a string "message" ("data" is tolerated).
    [[nodiscard]] static std::optional<JsonRpcError> fromJson(const QJsonValue& value);
};
