#pragma once

#include "agents/mcp/JsonRpcError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <expected>
#include <variant>

// A JSON-RPC 2.0 response: exactly "jsonrpc", "id" and one of "result" (always an object in this
// protocol) or "error". Strict clients reject any other shape, so nothing else is ever written.
struct JsonRpcResponse
{
    // A string, an integral number, or null for an error about a request whose id is unknown.
    QJsonValue id;
    std::variant<QJsonObject, JsonRpcError> outcome;

    bool operator==(const JsonRpcResponse&) const = default;

    [[nodiscard]] static JsonRpcResponse success(const QJsonValue& id, const QJsonObject& result);
    [[nodiscard]] static JsonRpcResponse failure(const QJsonValue& id, const JsonRpcError& error);

    [[nodiscard]] bool isError() const { return std::holds_alternative<JsonRpcError>(outcome); }

    [[nodiscard]] QJsonObject toJson() const;
    // One line of compact JSON, without a line feed.
    [[nodiscard]] QByteArray toBytes() const;
    // Accepts only the exact shape above; the error names the fault.
    [[nodiscard]] static std::expected<JsonRpcResponse, QString>
    fromJson(const QJsonObject& object);
};
