#include "agents/mcp/MCPServerSession.h"

#include "agents/mcp/MCPProtocolVersion.h"

#include <QJsonArray>
#include <exception>
#include <qcoro/qcorosignal.h>

namespace {

const QString initializeMethod = QStringLiteral("initialize");
const QString pingMethod = QStringLiteral("ping");
const QString toolsListMethod = QStringLiteral("tools/list");
const QString toolsCallMethod = QStringLiteral("tools/call");

JSONRPCError handlerFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        return JSONRPCError::internalError(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        return JSONRPCError::internalError();
    }
}

} // namespace

MCPServerSession::MCPServerSession(MCPServerInfo info, QObject* parent)
    : QObject(parent)
    , m_info(std::move(info))
{}

MCPServerSession::~MCPServerSession()
{
    // Whoever awaits the end must not wait forever for a session that is gone.
    finish();
}

void MCPServerSession::setInitializeHook(InitializeHook hook)
{
    m_initializeHook = std::move(hook);
}

void MCPServerSession::setToolsListHandler(ToolsListHandler handler)
{
    m_toolsListHandler = std::move(handler);
}

void MCPServerSession::setToolsCallHandler(ToolsCallHandler handler)
{
    m_toolsCallHandler = std::move(handler);
}

std::expected<void, MCPStartError> MCPServerSession::start(MCPTransport* transport)
{
    if (m_state != State::notStarted)
        return std::unexpected(MCPStartError{MCPStartError::Kind::alreadyStarted});
    if (!transport || !transport->isOpen())
        return std::unexpected(MCPStartError{MCPStartError::Kind::transportClosed});
    m_transport = transport;
    m_state = State::awaitingInitialize;
    connect(transport, &MCPTransport::messageReceived, this, &MCPServerSession::handleMessage);
    connect(transport, &MCPTransport::closed, this, &MCPServerSession::finish);
    connect(transport, &QObject::destroyed, this, &MCPServerSession::finish);
    return {};
}

void MCPServerSession::stop()
{
    if (m_transport)
        m_transport->close();
    finish();
}

QCoro::Task<> MCPServerSession::waitForFinished()
{
    if (isFinished())
        co_return;
    auto finished = qCoro(this, &MCPServerSession::finished);
    co_await finished;
}

void MCPServerSession::finish()
{
    if (m_state == State::finished)
        return;
    m_state = State::finished;
    if (m_transport)
        m_transport->disconnect(this);
    Q_EMIT finished();
}

void MCPServerSession::handleMessage(const QByteArray& bytes)
{
    if (m_state == State::finished)
        return;
    auto request = JSONRPCRequest::parse(bytes);
    if (!request) {
        reply(request.error());
        return;
    }
    // Notifications need no action here: "notifications/initialized" only confirms what the
    // initialize answer already settled, and a cancelled call cannot be stopped half-way.
    if (request->isNotification())
        return;
    handleRequest(*request);
}

void MCPServerSession::handleRequest(const JSONRPCRequest& request)
{
    const QJsonValue id = *request.id;
    const QString& method = request.method;
    const bool known = method == initializeMethod || method == pingMethod
                       || (method == toolsListMethod && m_toolsListHandler)
                       || (method == toolsCallMethod && m_toolsCallHandler);
    if (!known) {
        reply(JSONRPCResponse::failure(id, JSONRPCError::methodNotFound(method)));
        return;
    }
    if (!request.params.isUndefined() && !request.params.isObject()) {
        reply(JSONRPCResponse::failure(
            id, JSONRPCError::invalidParams(QStringLiteral("params must be an object"))));
        return;
    }
    if (method == initializeMethod) {
        reply(initialize(id, request.params));
        return;
    }
    if (method == pingMethod) {
        reply(JSONRPCResponse::success(id, QJsonObject()));
        return;
    }
    if (m_state != State::operating) {
        reply(JSONRPCResponse::failure(
            id, JSONRPCError::invalidRequest(QStringLiteral("the session is not initialized"))));
        return;
    }
    if (method == toolsListMethod) {
        owe();
        serveToolsList(this, m_toolsListHandler, id);
    } else {
        callTool(id, request.params);
    }
}

JSONRPCResponse MCPServerSession::initialize(const QJsonValue& id, const QJsonValue& params)
{
    if (m_state != State::awaitingInitialize)
        return JSONRPCResponse::failure(
            id, JSONRPCError::invalidRequest(QStringLiteral("the session is already initialized")));
    const QJsonObject object = params.toObject();
    const QJsonValue requested = object.value(QStringLiteral("protocolVersion"));
    if (!requested.isString())
        return JSONRPCResponse::failure(
            id, JSONRPCError::invalidParams(QStringLiteral("protocolVersion must be a string")));
    if (!object.value(QStringLiteral("capabilities")).isObject())
        return JSONRPCResponse::failure(
            id, JSONRPCError::invalidParams(QStringLiteral("capabilities must be an object")));
    const QJsonValue clientValue = object.value(QStringLiteral("clientInfo"));
    if (!clientValue.isObject())
        return JSONRPCResponse::failure(
            id, JSONRPCError::invalidParams(QStringLiteral("clientInfo must be an object")));
    const auto client = MCPClientInfo::fromJSON(clientValue.toObject());
    if (!client)
        return JSONRPCResponse::failure(id, JSONRPCError::invalidParams(client.error()));

    m_clientInfo = *client;
    if (m_initializeHook) {
        if (const auto allowed = m_initializeHook(*client); !allowed)
            return JSONRPCResponse::failure(id, allowed.error());
    }
    m_protocolVersion = MCPProtocolVersion::negotiate(requested.toString());
    m_state = State::operating;

    QJsonObject result{
        {QStringLiteral("protocolVersion"), m_protocolVersion},
        {QStringLiteral("capabilities"),
         QJsonObject{
             {QStringLiteral("tools"), QJsonObject{{QStringLiteral("listChanged"), false}}}}},
        {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), m_info.name},
                                                   {QStringLiteral("version"), m_info.version},
                                                   {QStringLiteral("title"), m_info.title}}},
    };
    if (!m_info.instructions.isEmpty())
        result.insert(QStringLiteral("instructions"), m_info.instructions);
    return JSONRPCResponse::success(id, result);
}

void MCPServerSession::callTool(const QJsonValue& id, const QJsonValue& params)
{
    const QJsonObject object = params.toObject();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue arguments = object.value(QStringLiteral("arguments"));
    if (!name.isString()) {
        reply(JSONRPCResponse::failure(
            id, JSONRPCError::invalidParams(QStringLiteral("name must be a string"))));
        return;
    }
    if (!arguments.isUndefined() && !arguments.isObject()) {
        reply(JSONRPCResponse::failure(
            id, JSONRPCError::invalidParams(QStringLiteral("arguments must be an object"))));
        return;
    }
    owe();
    serveToolsCall(this, m_toolsCallHandler, id, name.toString(), arguments.toObject());
}

void MCPServerSession::reply(const JSONRPCResponse& response)
{
    if (m_state == State::finished || !m_transport)
        return;
    m_transport->send(response.toBytes());
}

void MCPServerSession::owe()
{
    ++m_answersOwed;
    if (m_state != State::finished && m_transport)
        m_transport->setAnswersOwed(m_answersOwed);
}

void MCPServerSession::replyOwed(const JSONRPCResponse& response)
{
    // The answer is queued before the count drops, or the transport could close without it.
    reply(response);
    --m_answersOwed;
    if (m_state != State::finished && m_transport)
        m_transport->setAnswersOwed(m_answersOwed);
}

// The two coroutines below run detached: their task objects are dropped at once and the frames
// free themselves when they end. They own copies of everything they use; the session is reached
// only through a guard, since it may be gone by the time a handler answers.

QCoro::Task<> MCPServerSession::serveToolsList(QPointer<MCPServerSession> session,
                                               ToolsListHandler handler, QJsonValue id)
{
    JSONRPCResponse response;
    try {
        const QList<MCPToolDescriptor> tools = co_await handler();
        QJsonArray list;
        for (const MCPToolDescriptor& tool : tools)
            list.append(tool.toJSON());
        response = JSONRPCResponse::success(id, QJsonObject{{QStringLiteral("tools"), list}});
    } catch (...) {
        response = JSONRPCResponse::failure(id, handlerFailure(std::current_exception()));
    }
    if (session)
        session->replyOwed(response);
}

QCoro::Task<> MCPServerSession::serveToolsCall(QPointer<MCPServerSession> session,
                                               ToolsCallHandler handler, QJsonValue id,
                                               QString name, QJsonObject arguments)
{
    JSONRPCResponse response;
    try {
        const MCPToolResult result = co_await handler(name, arguments);
        response = JSONRPCResponse::success(id, result.toJSON());
    } catch (...) {
        response = JSONRPCResponse::failure(id, handlerFailure(std::current_exception()));
    }
    if (session)
        session->replyOwed(response);
}
