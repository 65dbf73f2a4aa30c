#include "agents/mcp/McpServerSession.h"

#include "agents/mcp/McpProtocolVersion.h"

#include <QJsonArray>
#include <exception>
#include <qcoro/qcorosignal.h>

namespace {

const QString initializeMethod = QStringLiteral("initialize");
const QString pingMethod = QStringLiteral("ping");
const QString toolsListMethod = QStringLiteral("tools/list");
const QString toolsCallMethod = QStringLiteral("tools/call");

JsonRpcError handlerFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        return JsonRpcError::internalError(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        return JsonRpcError::internalError();
    }
}

} // namespace

McpServerSession::McpServerSession(McpServerInfo info, QObject* parent)
    : QObject(parent)
    , m_info(std::move(info))
{}

McpServerSession::~McpServerSession()
{
    // Whoever awaits the end must not wait forever for a session that is gone.
    finish();
}

void McpServerSession::setInitializeHook(InitializeHook hook)
{
    m_initializeHook = std::move(hook);
}

void McpServerSession::setToolsListHandler(ToolsListHandler handler)
{
    m_toolsListHandler = std::move(handler);
}

void McpServerSession::setToolsCallHandler(ToolsCallHandler handler)
{
    m_toolsCallHandler = std::move(handler);
}

std::expected<void, McpStartError> McpServerSession::start(McpTransport* transport)
{
    if (m_state != State::NotStarted)
        return std::unexpected(McpStartError{McpStartError::Kind::AlreadyStarted});
    if (!transport || !transport->isOpen())
        return std::unexpected(McpStartError{McpStartError::Kind::TransportClosed});
    m_transport = transport;
    m_state = State::AwaitingInitialize;
    connect(transport, &McpTransport::messageReceived, this, &McpServerSession::handleMessage);
    connect(transport, &McpTransport::closed, this, &McpServerSession::finish);
    connect(transport, &QObject::destroyed, this, &McpServerSession::finish);
    return {};
}

void McpServerSession::stop()
{
    if (m_transport)
        m_transport->close();
    finish();
}

QCoro::Task<> McpServerSession::waitForFinished()
{
    if (isFinished())
        co_return;
    co_await qCoro(this, &McpServerSession::finished);
}

void McpServerSession::finish()
{
    if (m_state == State::Finished)
        return;
    m_state = State::Finished;
    if (m_transport)
        m_transport->disconnect(this);
    Q_EMIT finished();
}

void McpServerSession::handleMessage(const QByteArray& bytes)
{
    if (m_state == State::Finished)
        return;
    auto request = JsonRpcRequest::parse(bytes);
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

void McpServerSession::handleRequest(const JsonRpcRequest& request)
{
    const QJsonValue id = *request.id;
    const QString& method = request.method;
    const bool known = method == initializeMethod || method == pingMethod ||
                       (method == toolsListMethod && m_toolsListHandler) ||
                       (method == toolsCallMethod && m_toolsCallHandler);
    if (!known) {
        reply(JsonRpcResponse::failure(id, JsonRpcError::methodNotFound(method)));
        return;
    }
    if (!request.params.isUndefined() && !request.params.isObject()) {
        reply(JsonRpcResponse::failure(
            id, JsonRpcError::invalidParams(QStringLiteral("params must be an object"))));
        return;
    }
    if (method == initializeMethod) {
        reply(initialize(id, request.params));
        return;
    }
    if (method == pingMethod) {
        reply(JsonRpcResponse::success(id, QJsonObject()));
        return;
    }
    if (m_state != State::Operating) {
        reply(JsonRpcResponse::failure(
            id, JsonRpcError::invalidRequest(QStringLiteral("the session is not initialized"))));
        return;
    }
    if (method == toolsListMethod)
        serveToolsList(this, m_toolsListHandler, id);
    else
        callTool(id, request.params);
}

JsonRpcResponse McpServerSession::initialize(const QJsonValue& id, const QJsonValue& params)
{
    if (m_state != State::AwaitingInitialize)
        return JsonRpcResponse::failure(
            id, JsonRpcError::invalidRequest(QStringLiteral("the session is already initialized")));
    const QJsonObject object = params.toObject();
    const QJsonValue requested = object.value(QStringLiteral("protocolVersion"));
    if (!requested.isString())
        return JsonRpcResponse::failure(
            id, JsonRpcError::invalidParams(QStringLiteral("protocolVersion must be a string")));
    if (!object.value(QStringLiteral("capabilities")).isObject())
        return JsonRpcResponse::failure(
            id, JsonRpcError::invalidParams(QStringLiteral("capabilities must be an object")));
    const QJsonValue clientValue = object.value(QStringLiteral("clientInfo"));
    if (!clientValue.isObject())
        return JsonRpcResponse::failure(
            id, JsonRpcError::invalidParams(QStringLiteral("clientInfo must be an object")));
    const auto client = McpClientInfo::fromJson(clientValue.toObject());
    if (!client)
        return JsonRpcResponse::failure(id, JsonRpcError::invalidParams(client.error()));

    m_clientInfo = *client;
    if (m_initializeHook) {
        if (const auto allowed = m_initializeHook(*client); !allowed)
            return JsonRpcResponse::failure(id, allowed.error());
    }
    m_protocolVersion = McpProtocolVersion::negotiate(requested.toString());
    m_state = State::Operating;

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
    return JsonRpcResponse::success(id, result);
}

void McpServerSession::callTool(const QJsonValue& id, const QJsonValue& params)
{
    const QJsonObject object = params.toObject();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue arguments = object.value(QStringLiteral("arguments"));
    if (!name.isString()) {
        reply(JsonRpcResponse::failure(
            id, JsonRpcError::invalidParams(QStringLiteral("name must be a string"))));
        return;
    }
    if (!arguments.isUndefined() && !arguments.isObject()) {
        reply(JsonRpcResponse::failure(
            id, JsonRpcError::invalidParams(QStringLiteral("arguments must be an object"))));
        return;
    }
    serveToolsCall(this, m_toolsCallHandler, id, name.toString(), arguments.toObject());
}

void McpServerSession::reply(const JsonRpcResponse& response)
{
    if (m_state == State::Finished || !m_transport)
        return;
    m_transport->send(response.toBytes());
}

// The two coroutines below run detached: their task objects are dropped at once and the frames
// free themselves when they end. They own copies of everything they use; the session is reached
// only through a guard, since it may be gone by the time a handler answers.

QCoro::Task<> McpServerSession::serveToolsList(QPointer<McpServerSession> session,
                                               ToolsListHandler handler, QJsonValue id)
{
    JsonRpcResponse response;
    try {
        const QList<McpToolDescriptor> tools = co_await handler();
        QJsonArray list;
        for (const McpToolDescriptor& tool : tools)
            list.append(tool.toJson());
        response = JsonRpcResponse::success(id, QJsonObject{{QStringLiteral("tools"), list}});
    } catch (...) {
        response = JsonRpcResponse::failure(id, handlerFailure(std::current_exception()));
    }
    if (session)
        session->reply(response);
}

QCoro::Task<> McpServerSession::serveToolsCall(QPointer<McpServerSession> session,
                                               ToolsCallHandler handler, QJsonValue id,
                                               QString name, QJsonObject arguments)
{
    JsonRpcResponse response;
    try {
        const McpToolResult result = co_await handler(name, arguments);
        response = JsonRpcResponse::success(id, result.toJson());
    } catch (...) {
        response = JsonRpcResponse::failure(id, handlerFailure(std::current_exception()));
    }
    if (session)
        session->reply(response);
}
