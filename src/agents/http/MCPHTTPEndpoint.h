#pragma once

#include "agents/MCPSettings.h"
#include "agents/http/HTTPRequest.h"
#include "agents/http/HTTPResponse.h"
#include "agents/http/MCPHTTPServer.h"
#include "agents/mcp/MCPStartError.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class MCPStreamableHTTPTransport;
class MCPTransport;

// The agents' HTTP side: the loopback listener, switched on and off by the settings, and the
// routing of its requests to one Streamable HTTP session per agent client.
class MCPHTTPEndpoint : public QObject
{
    Q_OBJECT

public:
    // Runs a protocol session on a new transport and takes ownership of it: the transport is to
    // be deleted once its session has finished. When it fails, the endpoint deletes the
    // transport itself (unless it is already gone).
    using Serve = std::function<std::expected<void, MCPStartError>(MCPTransport*)>;

    MCPHTTPEndpoint(MCPSettings settings, MCPHTTPServer::TokenSource token, Serve serve,
                    QObject* parent = nullptr);
    ~MCPHTTPEndpoint() override;

    // Stops the listener and drops every HTTP session, then listens again when agents and HTTP
    // access are both on. Call it whenever one of those settings or the port changes.
    void applyHTTPSettings();
    // For quitting: stops the listener and ends every HTTP session at once.
    void stop();

    // Answers one request that passed the listener's own checks.
    [[nodiscard]] QCoro::Task<HTTPResponse> route(HTTPRequest request);

    // The port actually listened on; none while there is no listener.
    [[nodiscard]] std::optional<quint16> httpPort() const { return m_httpPort; }
    // Why the listener last failed to start, kept until a start succeeds.
    [[nodiscard]] std::optional<QString> httpError() const { return m_httpError; }
    [[nodiscard]] QStringList httpSessionIDs() const { return m_httpSessions.keys(); }
    [[nodiscard]] const MCPHTTPServer* httpServer() const { return m_httpServer; }

Q_SIGNALS:
    void httpPortChanged();
    void httpErrorChanged();

private:
    // The listener keeps only a weak hold on the endpoint.
    static QCoro::Task<HTTPResponse> routeIfAlive(QPointer<MCPHTTPEndpoint> endpoint,
                                                  HTTPRequest request);
    [[nodiscard]] QCoro::Task<HTTPResponse> openSession(HTTPRequest request);
    // Forgets the listener and every session; returns the transports to end.
    [[nodiscard]] QList<QPointer<MCPStreamableHTTPTransport>> takeEverything();
    void setHTTPPort(std::optional<quint16> port);
    void setHTTPError(std::optional<QString> error);

    MCPSettings m_settings;
    MCPHTTPServer::TokenSource m_token;
    Serve m_serve;
    MCPHTTPServer* m_httpServer = nullptr; // a child of this endpoint
    std::optional<quint16> m_httpPort;
    std::optional<QString> m_httpError;
    QHash<QString, QPointer<MCPStreamableHTTPTransport>> m_httpSessions;
    // Counts listener restarts, so a session that was opening across one is not kept.
    quint64 m_generation = 0;
};
