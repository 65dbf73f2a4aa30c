#pragma once

#include "agents/mcp/MCPTransport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <optional>

// The client side of a conversation with a session in tests: sends raw bytes or JSON and waits,
// spinning the event loop, for what comes back.
class MCPTestClient
{
public:
    explicit MCPTestClient(MCPTransport* end);
    ~MCPTestClient();
    MCPTestClient(const MCPTestClient&) = delete;
    MCPTestClient& operator=(const MCPTestClient&) = delete;

    void sendRaw(const QByteArray& bytes);
    void send(const QJsonObject& message);

    // Every message received so far, as sent.
    [[nodiscard]] const QList<QByteArray>& received() const { return m_received; }
    // Waits until at least `count` messages have arrived in all (10 s at most).
    bool waitForMessages(qsizetype count);
    // The first received response with this id, waiting for it (10 s at most).
    [[nodiscard]] std::optional<QJsonObject> waitForResponse(const QJsonValue& id);
    // Sends a request {jsonrpc, id, method, params?} and waits for its response.
    [[nodiscard]] std::optional<QJsonObject> request(const QJsonValue& id, const QString& method,
                                                     const std::optional<QJsonObject>& params = {});
    // initialize with the given revision, then notifications/initialized; the initialize result.
    [[nodiscard]] std::optional<QJsonObject>
    initialize(const QString& protocolVersion = QStringLiteral("2025-06-18"));

private:
    QPointer<MCPTransport> m_end;
    QMetaObject::Connection m_connection;
    QList<QByteArray> m_received;
};

// The text of the first content block of a tools/call response; empty when there is none.
[[nodiscard]] QString resultText(const QJsonObject& response);
