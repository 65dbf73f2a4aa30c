#include "agents/http/MCPHTTPEndpoint.h"

#include "agents/http/MCPStreamableHTTPTransport.h"

#include <QTimer>

namespace {

QString sessionHeader()
{
    return QString::fromLatin1(MCPStreamableHTTPTransport::sessionHeader);
}

HTTPResponse unknownSession()
{
    return HTTPResponse::invalidRequest(404, QStringLiteral("Unknown or expired session"));
}

} // namespace

MCPHTTPEndpoint::MCPHTTPEndpoint(MCPSettings settings, MCPHTTPServer::TokenSource token,
                                 Serve serve, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_token(std::move(token))
    , m_serve(std::move(serve))
{}

MCPHTTPEndpoint::~MCPHTTPEndpoint()
{
    stop();
}

void MCPHTTPEndpoint::applyHTTPSettings()
{
    // Ended on a later turn of the event loop, not in the middle of whatever asked for the
    // change: closing a transport finishes its session, which its owner then tears down.
    for (const QPointer<MCPStreamableHTTPTransport>& transport : takeEverything()) {
        if (transport)
            QTimer::singleShot(0, transport.data(), [transport] {
                if (transport)
                    transport->close();
            });
    }
    if (!m_settings.enabled() || !m_settings.httpEnabled())
        return;

    const quint16 port = m_settings.httpPort();
    auto* server = new MCPHTTPServer(
        port, m_token,
        [endpoint = QPointer<MCPHTTPEndpoint>(this)](HTTPRequest request) {
            return routeIfAlive(endpoint, std::move(request));
        },
        this);
    const std::expected<quint16, QString> started = server->start();
    if (!started) {
        delete server; // it never accepted a connection

        setHTTPError(QStringLiteral("Impossibile avviare il server sulla porta ")
                     + QString::number(port) + QStringLiteral(": ") + started.error());
        return;
    }
    m_httpServer = server;
    setHTTPPort(*started);
    setHTTPError(std::nullopt);
}

void MCPHTTPEndpoint::stop()
{
    for (const QPointer<MCPStreamableHTTPTransport>& transport : takeEverything()) {
        if (transport)
            transport->close();
    }
}

QList<QPointer<MCPStreamableHTTPTransport>> MCPHTTPEndpoint::takeEverything()
{
    if (m_httpServer) {
        m_httpServer->stop();
        // The listener may be the caller's caller (a request being answered); it goes once the
        // current event has been handled, or with this endpoint.
        std::exchange(m_httpServer, nullptr)->deleteLater();
    }
    setHTTPPort(std::nullopt);
    ++m_generation;
    const QHash<QString, QPointer<MCPStreamableHTTPTransport>> sessions =
        std::exchange(m_httpSessions, {});
    QList<QPointer<MCPStreamableHTTPTransport>> transports;
    for (const QPointer<MCPStreamableHTTPTransport>& transport : sessions) {
        if (transport) {
            disconnect(transport.data(), nullptr, this, nullptr);
            transports.append(transport);
        }
    }
    return transports;
}

QCoro::Task<HTTPResponse> MCPHTTPEndpoint::routeIfAlive(QPointer<MCPHTTPEndpoint> endpoint,
                                                        HTTPRequest request)
{
    if (!endpoint)
        co_return HTTPResponse::internalError(503, QStringLiteral("Orvane Deploy is closing"));
    co_return co_await endpoint->route(std::move(request));
}

QCoro::Task<HTTPResponse> MCPHTTPEndpoint::route(HTTPRequest request)
{
    const std::optional<QString> session = request.headers.value(sessionHeader());
    if (!session) {
        if (request.method == QLatin1String("POST"))
            co_return co_await openSession(std::move(request));
        co_return HTTPResponse::invalidRequest(400,
                                               QStringLiteral("Missing MCP-Session-Id header"));
    }
    const QPointer<MCPStreamableHTTPTransport> transport = m_httpSessions.value(*session);
    if (!transport || !transport->isOpen()) {
        m_httpSessions.remove(*session);
        co_return unknownSession();
    }
    const bool ending = request.method == QLatin1String("DELETE");
    const QPointer<MCPHTTPEndpoint> self(this);
    HTTPResponse response = co_await transport->handleRequest(std::move(request));
    if (ending && self)
        self->m_httpSessions.remove(*session);
    co_return response;
}

QCoro::Task<HTTPResponse> MCPHTTPEndpoint::openSession(HTTPRequest request)
{
    const QPointer<MCPStreamableHTTPTransport> transport(
        new MCPStreamableHTTPTransport(m_httpPort));
    if (const auto served = m_serve(transport.data()); !served) {
        if (transport)
            transport->deleteLater();
        co_return HTTPResponse::internalError(500, served.error().description());
    }
    if (!transport)
        co_return unknownSession();

    const QPointer<MCPHTTPEndpoint> self(this);
    const quint64 generation = m_generation;
    HTTPResponse response = co_await transport->handleRequest(std::move(request));
    const std::optional<QString> id = response.headers().value(sessionHeader());
    // Kept only when the first request opened a session, and only if the listener it came
    // through is still the current one.
    const bool keep =
        id && transport && transport->isOpen() && self && self->m_generation == generation;
    if (!keep) {
        if (transport)
            transport->close();
        co_return response;
    }
    self->m_httpSessions.insert(*id, transport);
    connect(transport.data(), &MCPTransport::closed, self.data(),
            [endpoint = self.data(), key = *id] { endpoint->m_httpSessions.remove(key); });
    co_return response;
}

void MCPHTTPEndpoint::setHTTPPort(std::optional<quint16> port)
{
    if (m_httpPort == port)
        return;
    m_httpPort = port;
    Q_EMIT httpPortChanged();
}

void MCPHTTPEndpoint::setHTTPError(std::optional<QString> error)
{
    if (m_httpError == error)
        return;
    m_httpError = std::move(error);
    Q_EMIT httpErrorChanged();
}
