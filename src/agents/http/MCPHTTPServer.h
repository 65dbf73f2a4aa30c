#pragma once

#include "agents/http/HTTPRequest.h"
#include "agents/http/HTTPResponse.h"
#include "core/UniqueFD.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class HTTPConnection;
class QTcpServer;

// The agents' HTTP endpoint: a minimal HTTP/1.1 listener on 127.0.0.1 only, one request per
// connection. It checks the path ("/mcp"), the bearer token and the Origin itself and hands every
// request that passes to `route`.
class MCPHTTPServer : public QObject
{
    Q_OBJECT

public:
    // Returns the current bearer token; asked again for every request, so a new token takes
    // effect at once. An empty token lets no request through.
    using TokenSource = std::function<QCoro::Task<QString>()>;
    using Route = std::function<QCoro::Task<HTTPResponse>(HTTPRequest)>;

    static constexpr std::chrono::milliseconds defaultRequestTimeout = std::chrono::seconds(30);

    MCPHTTPServer(quint16 requestedPort, TokenSource token, Route route, QObject* parent = nullptr);
    ~MCPHTTPServer() override;

    // Binds 127.0.0.1 on the requested port (0: any free port) and listens. The error is the
    // system's description, for example "Address already in use". Starting again first stops.
    [[nodiscard]] std::expected<quint16, QString> start();
    // Closes the listener and every open connection; streams being sent are cancelled.
    void stop();

    [[nodiscard]] quint16 requestedPort() const { return m_requestedPort; }
    [[nodiscard]] std::optional<quint16> port() const { return m_port; }
    [[nodiscard]] qsizetype openConnectionCount() const { return m_connections.size(); }

    // How long a connection may take to deliver its whole request (and, once answered, to take
    // the answer) before it is closed.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

private:
    void accept(UniqueFD socket);

    quint16 m_requestedPort;
    TokenSource m_token;
    Route m_route;
    std::chrono::milliseconds m_requestTimeout = defaultRequestTimeout;
    std::unique_ptr<QTcpServer> m_listener;
    std::optional<quint16> m_port;
    QSet<HTTPConnection*> m_connections;
};
