#pragma once

#include "agents/mcp/JSONRPCResponse.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <expected>
#include <optional>

// An incoming JSON-RPC 2.0 request, or a notification when it has no id.
struct JSONRPCRequest
{
    std::optional<QJsonValue> id;
    QString method;
    // Undefined when the message has no "params" member.
    QJsonValue params = QJsonValue(QJsonValue::Undefined);

    bool operator==(const JSONRPCRequest&) const = default;

    [[nodiscard]] bool isNotification() const { return !id.has_value(); }

    // Decodes one message. What cannot be served as a request or a notification gives the error
    // response to send back: not JSON (-32700, id null), a batch, a non-object, a wrong "jsonrpc",
    // an id that is not a string or an integer, or a missing method (-32600, with the id echoed
    // when it is a valid one). Parameters are the method's business, not checked here.
    [[nodiscard]] static std::expected<JSONRPCRequest, JSONRPCResponse>
    parse(const QByteArray& bytes);

    // Ids are strings or integral numbers that a double holds exactly (|n| < 2^53), as the
    // official clients send them; null is no request id.
    [[nodiscard]] static bool isValidID(const QJsonValue& id);

    [[nodiscard]] QJsonObject toJSON() const;
};
