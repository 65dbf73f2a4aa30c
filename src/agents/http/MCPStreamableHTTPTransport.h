#pragma once

#include "agents/http/HTTPRequest.h"
#include "agents/http/HTTPResponse.h"
#include "agents/mcp/MCPTransport.h"

#include <QByteArray>
#include <QHash>
#include <QPromise>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// One session of the Streamable HTTP transport, stateful: it turns the HTTP requests of one agent
// client into messages for its session and the session's answers back into HTTP responses.
//
// A POST carries one JSON-RPC message (batches are refused). Notifications and the client's own
// responses are acknowledged with 202 and no body; a request is handed to the session and its
// POST is answered with the session's response to that id, as a single application/json body.
// JSON rather than an event stream: this server sends no requests or notifications of its own
// while a call runs, so a stream would only ever carry that one response; the connection simply
// stays open while a slow call (a confirmation, a start) is in progress.
//
// The first request must be "initialize" without a session header; its successful answer carries
// the new session id in "MCP-Session-Id", and every later request must send it back. GET gets 405
// (there is no stream of server-initiated messages); DELETE ends the session.
class MCPStreamableHTTPTransport : public MCPTransport
{
    Q_OBJECT

public:
    static constexpr const char* sessionHeader = "MCP-Session-Id";
    static constexpr const char* protocolVersionHeader = "MCP-Protocol-Version";
    // What a request without the version header is taken to speak.
    static constexpr const char* defaultProtocolVersion = "2025-03-26";

    // `originPort` is the port browsers must name in an Origin header; without one, any port of
    // a loopback host passes.
    explicit MCPStreamableHTTPTransport(std::optional<quint16> originPort = std::nullopt,
                                        QObject* parent = nullptr);
    ~MCPStreamableHTTPTransport() override;

    [[nodiscard]] bool isOpen() const override { return !m_closed; }
    // Delivers a response to the POST waiting for its id; anything else has nobody to go to and
    // is dropped.
    void send(const QByteArray& message) override;
    // Ends the session: requests still waiting get 404, later ones too.
    void close() override;

    // Answers one HTTP request of this session. Completes when the answer is known, which for a
    // request means when the session has answered it or the transport has closed.
    [[nodiscard]] QCoro::Task<HTTPResponse> handleRequest(HTTPRequest request);

    // Set once "initialize" has been answered successfully.
    [[nodiscard]] std::optional<QString> sessionID() const { return m_sessionID; }

private:
    using Pending = std::shared_ptr<QPromise<QByteArray>>;

    [[nodiscard]] std::optional<HTTPResponse> checkOrigin(const HTTPRequest& request) const;
    [[nodiscard]] std::optional<HTTPResponse> checkSession(const HTTPRequest& request) const;
    [[nodiscard]] QCoro::Task<HTTPResponse> handlePost(HTTPRequest request);
    [[nodiscard]] QCoro::Task<HTTPResponse> forwardRequest(QByteArray body, QString idKey,
                                                           bool initialize);
    void resolveAll();

    std::optional<quint16> m_originPort;
    std::optional<QString> m_sessionID;
    bool m_initializing = false;
    bool m_closed = false;
    // Requests waiting for the session's answer, by the compact JSON of their id.
    QHash<QString, Pending> m_pending;
};
