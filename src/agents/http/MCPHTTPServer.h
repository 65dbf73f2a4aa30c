#pragma once

#include "agents/http/HTTPRequest.h"
#include "agents/http/HTTPResponse.h"
#include "core/UniqueFD.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class HTTPConnection;
class QTcpServer;

// The agents' HTTP endpoint: a minimal HTTP/1.1 listener on 127.0.0.1 only, one request per
// connection. It checks the path ("/mcp"), the bearer token, the Origin and the Host itself and
// hands every request that passes to `route`.
//
// At most maximumConnections connections are open at once. A connection past that bound makes
// room by closing the oldest one that waits on its peer alone (for the rest of its request, or
// for its close after the whole answer), so idle, slow or lingering connections can neither take
// memory without limit nor lock an honest client out; when every open connection has an answer
// under way instead, the new one is closed at once.
class MCPHTTPServer : public QObject
{
    Q_OBJECT

public:
    // Returns the current bearer token; asked again for every request, so a new token takes
    // effect at once. An empty token lets no request through.
    using TokenSource = std::function<QCoro::Task<QString>()>;
    using Route = std::function<QCoro::Task<HTTPResponse>(HTTPRequest)>;

    static constexpr std::chrono::milliseconds defaultRequestTimeout = std::chrono::seconds(30);
    // An agent client holds one connection per call in progress, and a few clients run at a
    // time; 64 is far beyond that, and bounds what connections may buffer to 64 requests.
    static constexpr qsizetype maximumConnections = 64;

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
    // Closes the oldest connection that waits on its peer alone; false when there is none.
    bool closeOldestWaitingOnPeer();

    quint16 m_requestedPort;
    TokenSource m_token;
    Route m_route;
    std::chrono::milliseconds m_requestTimeout = defaultRequestTimeout;
    std::unique_ptr<QTcpServer> m_listener;
    std::optional<quint16> m_port;
    // In the order they were accepted.
    QList<HTTPConnection*> m_connections;
};
