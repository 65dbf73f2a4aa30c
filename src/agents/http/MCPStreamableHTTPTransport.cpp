#include "agents/http/MCPStreamableHTTPTransport.h"

#include "agents/http/HTTPRequestChecks.h"
#include "agents/mcp/JSONRPCRequest.h"
#include "agents/mcp/MCPProtocolVersion.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorofuture.h>

namespace {

const QString unknownSession = QStringLiteral("Unknown or expired session");

// The media type of a header value, without parameters, lower-cased.
QString mediaType(const QString& value)
{
    return value.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

bool acceptsJSONAndEventStream(const std::optional<QString>& accept)
{
    if (!accept)
        return false;
    bool json = false;
    bool eventStream = false;
    for (const QString& range : accept->split(QLatin1Char(','))) {
        const QString type = mediaType(range);
        json = json || type == QLatin1String("application/json");
        eventStream = eventStream || type == QLatin1String("text/event-stream");
    }
    return json && eventStream;
}

// Ids are matched by their JSON text, so the string "1" and the number 1 stay apart.
QString idKey(const QJsonValue& id)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact));
}

// A message the client sends in answer to a request of ours. We send none, so there is nothing
// to match it with; it is acknowledged and dropped.
bool isClientResponse(const QJsonObject& object)
{
    return !object.contains(QStringLiteral("method")) && object.contains(QStringLiteral("id"))
           && (object.contains(QStringLiteral("result"))
               || object.contains(QStringLiteral("error")));
}

bool isSuccessfulResponse(const QByteArray& message)
{
    return QJsonDocument::fromJson(message).object().contains(QStringLiteral("result"));
}

HTTPResponse rpcFailure(int status, const JSONRPCResponse& response)
{
    const JSONRPCError error = std::get<JSONRPCError>(response.outcome);
    return HTTPResponse::error(status, error.code, error.message);
}

} // namespace

MCPStreamableHTTPTransport::MCPStreamableHTTPTransport(std::optional<quint16> originPort,
                                                       QObject* parent)
    : MCPTransport(parent)
    , m_originPort(originPort)
{}

MCPStreamableHTTPTransport::~MCPStreamableHTTPTransport()
{
    // Requests still waiting resume later and must find a result, never an empty future.
    resolveAll();
}

void MCPStreamableHTTPTransport::send(const QByteArray& message)
{
    if (m_closed)
        return;
    const QJsonObject object = QJsonDocument::fromJson(message).object();
    const Pending pending = m_pending.take(idKey(object.value(QStringLiteral("id"))));
    if (!pending)
        return;
    pending->addResult(message);
    pending->finish();
}

void MCPStreamableHTTPTransport::close()
{
    if (m_closed)
        return;
    m_closed = true;
    resolveAll();
    Q_EMIT closed();
}

void MCPStreamableHTTPTransport::resolveAll()
{
    const QHash<QString, Pending> pending = std::exchange(m_pending, {});
    for (const Pending& promise : pending) {
        promise->addResult(QByteArray());
        promise->finish();
    }
}

QCoro::Task<HTTPResponse> MCPStreamableHTTPTransport::handleRequest(HTTPRequest request)
{
    if (m_closed)
        co_return HTTPResponse::invalidRequest(404, unknownSession);
    if (auto refused = checkOrigin(request))
        co_return *refused;
    if (request.method == QLatin1String("POST"))
        co_return co_await handlePost(std::move(request));
    if (auto refused = checkSession(request))
        co_return *refused;
    if (request.method == QLatin1String("DELETE")) {
        close();
        co_return HTTPResponse::ok();
    }
    co_return HTTPResponse::invalidRequest(
        405, QStringLiteral("Method not allowed"), std::nullopt,
        HTTPHeaders{{QStringLiteral("Allow"), QStringLiteral("POST, DELETE")}});
}

std::optional<HTTPResponse>
MCPStreamableHTTPTransport::checkOrigin(const HTTPRequest& request) const
{
    const std::optional<QString> origin = request.headers.value(QStringLiteral("Origin"));
    if (!origin)
        return std::nullopt;
    const QUrl url(*origin);
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    const bool portMatches =
        !m_originPort || url.port(defaultPort) == static_cast<int>(*m_originPort);
    if (HTTPRequestChecks::isAllowedOrigin(origin) && portMatches)
        return std::nullopt;
    return HTTPResponse::invalidRequest(403, QStringLiteral("Origin not allowed"));
}

// Everything but the first "initialize" must name this session and speak a revision we know.
std::optional<HTTPResponse>
MCPStreamableHTTPTransport::checkSession(const HTTPRequest& request) const
{
    if (!m_sessionID)
        return HTTPResponse::invalidRequest(400, QStringLiteral("Server not initialized"));
    const std::optional<QString> session =
        request.headers.value(QString::fromLatin1(sessionHeader));
    if (!session)
        return HTTPResponse::invalidRequest(400, QStringLiteral("Missing MCP-Session-Id header"));
    if (*session != *m_sessionID)
        return HTTPResponse::invalidRequest(404, unknownSession);
    const QString version = request.headers.value(QString::fromLatin1(protocolVersionHeader))
                                .value_or(QString::fromLatin1(defaultProtocolVersion));
    const QStringList supported = MCPProtocolVersion::supported();
    if (!supported.contains(version))
        return HTTPResponse::invalidRequest(
            400, QStringLiteral("Unsupported protocol version: ") + version
                     + QStringLiteral(" (supported versions: ")
                     + supported.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return std::nullopt;
}

QCoro::Task<HTTPResponse> MCPStreamableHTTPTransport::handlePost(HTTPRequest request)
{
    if (!acceptsJSONAndEventStream(request.headers.value(QStringLiteral("Accept"))))
        co_return HTTPResponse::invalidRequest(
            406, QStringLiteral("Client must accept both application/json and text/event-stream"));
    if (mediaType(request.headers.value(QStringLiteral("Content-Type")).value_or(QString()))
        != QLatin1String("application/json"))
        co_return HTTPResponse::invalidRequest(
            415, QStringLiteral("Content-Type must be application/json"));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isArray())
        co_return HTTPResponse::invalidRequest(400,
                                               QStringLiteral("Batch messages are not supported"));
    const bool clientResponse = document.isObject() && isClientResponse(document.object());
    std::optional<JSONRPCRequest> message;
    if (!clientResponse) {
        auto parsed = JSONRPCRequest::parse(request.body);
        if (!parsed)
            co_return rpcFailure(400, parsed.error());
        message = std::move(*parsed);
    }

    const bool initialize =
        message && !message->isNotification() && message->method == QLatin1String("initialize");
    if (initialize) {
        if (m_sessionID || m_initializing)
            co_return HTTPResponse::invalidRequest(400,
                                                   QStringLiteral("Server already initialized"));
    } else if (auto refused = checkSession(request)) {
        co_return *refused;
    }

    if (clientResponse)
        co_return HTTPResponse::accepted();
    if (message->isNotification()) {
        Q_EMIT messageReceived(request.body);
        co_return HTTPResponse::accepted();
    }
    const QString key = idKey(*message->id);
    if (m_pending.contains(key))
        co_return HTTPResponse::invalidRequest(
            400, QStringLiteral("A request with this id is still in progress"));
    co_return co_await forwardRequest(std::move(request.body), key, initialize);
}

QCoro::Task<HTTPResponse> MCPStreamableHTTPTransport::forwardRequest(QByteArray body, QString idKey,
                                                                     bool initialize)
{
    const Pending pending = std::make_shared<QPromise<QByteArray>>();
    pending->start();
    QFuture<QByteArray> answer = pending->future();
    m_pending.insert(idKey, pending);
    m_initializing = m_initializing || initialize;

    const QPointer<MCPStreamableHTTPTransport> self(this);
    // The session may answer at once, inside this call, or much later after a tool has run.
    Q_EMIT messageReceived(body);
    const QByteArray response = co_await answer;
    if (!self)
        co_return HTTPResponse::invalidRequest(404, unknownSession);
    if (initialize)
        m_initializing = false;
    if (response.isEmpty())
        co_return HTTPResponse::invalidRequest(404, unknownSession);

    HTTPHeaders headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    // A refused initialize opens no session: the client may try again from the start.
    if (initialize && !m_closed && isSuccessfulResponse(response)) {
        m_sessionID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        headers.set(QString::fromLatin1(sessionHeader), *m_sessionID);
    }
    co_return HTTPResponse::data(response, headers);
}
