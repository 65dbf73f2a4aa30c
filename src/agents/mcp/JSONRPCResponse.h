#pragma once

#include "agents/mcp/JSONRPCError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <expected>
#include <variant>

// A JSON-RPC 2.0 response: exactly "jsonrpc", "id" and one of "result" (always an object in this
// protocol) or "error". Strict clients reject any other shape, so nothing else is ever written.
struct JSONRPCResponse
{
    // A string, an integral number, or null for an error about a request whose id is unknown.
    QJsonValue id;
    std::variant<QJsonObject, JSONRPCError> outcome;

    bool operator==(const JSONRPCResponse&) const = default;

    [[nodiscard]] static JSONRPCResponse success(const QJsonValue& id, const QJsonObject& result);
    [[nodiscard]] static JSONRPCResponse failure(const QJsonValue& id, const JSONRPCError& error);

    [[nodiscard]] bool isError() const { return std::holds_alternative<JSONRPCError>(outcome); }

    [[nodiscard]] QJsonObject toJSON() const;
    // One line of compact JSON, without a line feed.
    [[nodiscard]] QByteArray toBytes() const;
    // Accepts only the exact shape above; the error names the fault.
    [[nodiscard]] static std::expected<JSONRPCResponse, QString>
    fromJSON(const QJsonObject& object);
};
