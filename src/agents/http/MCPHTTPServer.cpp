#include "agents/http/MCPHTTPServer.h"

#include "agents/http/HTTPConnection.h"
#include "agents/http/HTTPRequestChecks.h"
#include "core/UniqueFD.h"

#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// After running out of descriptors the listener stops accepting; it tries again after this pause,
// once idle connections have had a chance to time out.
constexpr std::chrono::milliseconds acceptRetryPause(200);

QString systemError()
{
    return qt_error_string(errno);
}

// Hands each accepted descriptor over as it is, before Qt wraps it in a QTcpSocket.
class DescriptorListener : public QTcpServer
{
public:
    explicit DescriptorListener(std::function<void(UniqueFD)> accepted)
        : m_accepted(std::move(accepted))
    {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        m_accepted(UniqueFD(static_cast<int>(descriptor)));
    }

private:
    std::function<void(UniqueFD)> m_accepted;
};

QCoro::Task<HTTPResponse> answerRequest(MCPHTTPServer::TokenSource token,
                                        MCPHTTPServer::Route route, HTTPRequest request)
{
    if (!HTTPRequestChecks::isEndpointPath(request.path))
        co_return HTTPResponse::invalidRequest(404, QStringLiteral("Not found: use /mcp"));
    const QString current = co_await token();
    if (!HTTPRequestChecks::isAuthorized(request.headers.value(QStringLiteral("Authorization")),
                                         current)) {
        HTTPHeaders challenge;
        challenge.set(QStringLiteral("WWW-Authenticate"), QStringLiteral("Bearer"));
        co_return HTTPResponse::invalidRequest(
            401, QStringLiteral("Missing or invalid bearer token"), std::nullopt, challenge);
    }
    if (!HTTPRequestChecks::isAllowedOrigin(request.headers.value(QStringLiteral("Origin"))))
        co_return HTTPResponse::invalidRequest(403, QStringLiteral("Origin not allowed"));
    // A second wall against DNS rebinding, for the requests a browser makes without an Origin.
    if (!HTTPRequestChecks::isAllowedHost(request.headers.value(QStringLiteral("Host"))))
        co_return HTTPResponse::invalidRequest(403, QStringLiteral("Host not allowed"));
    co_return co_await route(std::move(request));
}

} // namespace

MCPHTTPServer::MCPHTTPServer(quint16 requestedPort, TokenSource token, Route route, QObject* parent)
    : QObject(parent)
    , m_requestedPort(requestedPort)
    , m_token(std::move(token))
    , m_route(std::move(route))
{}

MCPHTTPServer::~MCPHTTPServer()
{
    stop();
}

std::expected<quint16, QString> MCPHTTPServer::start()
{
    stop();
    UniqueFD socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return std::unexpected(systemError());
    // Lets a restart bind the port again at once, while connections of the previous listener
    // are still in TIME_WAIT. It does not let two listeners share the port.
    const int reuse = 1;
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
        return std::unexpected(systemError());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_requestedPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::unexpected(systemError());
    if (::listen(socket.get(), SOMAXCONN) != 0)
        return std::unexpected(systemError());

    auto listener = std::make_unique<DescriptorListener>(
        [this](UniqueFD accepted) { accept(std::move(accepted)); });
    if (!listener->setSocketDescriptor(socket.get()))
        return std::unexpected(listener->errorString());
    (void)socket.release(); // the listener owns it now
    QTcpServer* raw = listener.get();
    connect(listener.get(), &QTcpServer::acceptError, raw, [raw] {
        QTimer::singleShot(acceptRetryPause, raw, [raw] { raw->resumeAccepting(); });
    });
    m_port = listener->serverPort();
    m_listener = std::move(listener);
    return *m_port;
}

void MCPHTTPServer::stop()
{
    m_listener.reset();
    m_port.reset();
    const QList<HTTPConnection*> open = std::exchange(m_connections, {});
    for (HTTPConnection* connection : open) {
        disconnect(connection, nullptr, this, nullptr);
        connection->abort();
        // Not deleted here: stop() may be reached from inside one of these connections.
        connection->deleteLater();
    }
}

void MCPHTTPServer::accept(UniqueFD socket)
{
    // A full send buffer must never block the main thread.
    const int flags = ::fcntl(socket.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return;
    if (m_connections.size() >= maximumConnections && !closeOldestWaitingOnPeer())
        return; // every open connection has an answer under way: this one goes at once
    auto answer = [token = m_token, route = m_route](HTTPRequest request) {
        return answerRequest(token, route, std::move(request));
    };
    auto* connection = new HTTPConnection(std::move(socket), answer, m_requestTimeout, this);
    m_connections.append(connection);
    connect(connection, &HTTPConnection::closed, this, [this, connection] {
        m_connections.removeOne(connection);
        connection->deleteLater();
    });
}

bool MCPHTTPServer::closeOldestWaitingOnPeer()
{
    const auto oldest = std::find_if(m_connections.cbegin(), m_connections.cend(),
                                     [](const HTTPConnection* c) { return c->isWaitingOnPeer(); });
    if (oldest == m_connections.cend())
        return false;
    (*oldest)->abort(); // its closed() takes it out of the list
    return true;
}
