#pragma once

#include "agents/mcp/JsonRpcError.h"
#include "agents/mcp/JsonRpcRequest.h"
#include "agents/mcp/JsonRpcResponse.h"
#include "agents/mcp/McpClientInfo.h"
#include "agents/mcp/McpServerInfo.h"
#include "agents/mcp/McpStartError.h"
#include "agents/mcp/McpToolDescriptor.h"
#include "agents/mcp/McpToolResult.h"
#include "agents/mcp/McpTransport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <expected>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// One Model Context Protocol conversation with one client, on any transport: the initialize
// handshake, ping, and the two tool methods, which it hands to the caller's handlers. Handlers
// are coroutines; while one waits (a confirmation, a sleep) the session keeps answering other
// messages, and each answer goes out when it is ready, paired with its request by id.
//
// Only "initialize" and "ping" are served before the handshake; other requests get -32600, since
// initialization must be the first interaction. A second "initialize" gets -32600 as well.
// Notifications are never answered, whatever they hold.
class McpServerSession : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        NotStarted,
        AwaitingInitialize,
        Operating,
        Finished
    };

    // Called with the client's information before initialize is answered; an error fails the
    // initialize request with that code and message, and the session stays uninitialized.
    using InitializeHook = std::function<std::expected<void, JsonRpcError>(const McpClientInfo&)>;
    using ToolsListHandler = std::function<QCoro::Task<QList<McpToolDescriptor>>()>;
    // The arguments object is empty when the call has none.
    using ToolsCallHandler = std::function<QCoro::Task<McpToolResult>(
        const QString& name, const QJsonObject& arguments)>;

    explicit McpServerSession(McpServerInfo info, QObject* parent = nullptr);
    ~McpServerSession() override;

    // Handlers are copied into each request they serve, so whatever they capture lives as long
    // as that request, even when the session goes away first. Without a handler the method is
    // unknown (-32601). Set them before start().
    void setInitializeHook(InitializeHook hook);
    void setToolsListHandler(ToolsListHandler handler);
    void setToolsCallHandler(ToolsCallHandler handler);

    // Serves the transport until it closes; the transport is not owned and may be deleted at
    // any time (that ends the session too).
    [[nodiscard]] std::expected<void, McpStartError> start(McpTransport* transport);
    // Closes the transport and finishes; answers still being prepared are dropped.
    void stop();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isFinished() const { return m_state == State::Finished; }
    // Known once a valid initialize request arrived (also when the hook refused it).
    [[nodiscard]] std::optional<McpClientInfo> clientInfo() const { return m_clientInfo; }
    // The negotiated revision; empty before the handshake.
    [[nodiscard]] QString protocolVersion() const { return m_protocolVersion; }

    // Completes when the session has finished (at once if it already has).
    [[nodiscard]] QCoro::Task<> waitForFinished();

Q_SIGNALS:
    // Emitted once, when the transport closes or goes away, or at stop() or destruction.
    void finished();

private:
    void handleMessage(const QByteArray& bytes);
    void handleRequest(const JsonRpcRequest& request);
    [[nodiscard]] JsonRpcResponse initialize(const QJsonValue& id, const QJsonValue& params);
    void callTool(const QJsonValue& id, const QJsonValue& params);
    void reply(const JsonRpcResponse& response);
    void finish();

    static QCoro::Task<> serveToolsList(QPointer<McpServerSession> session,
                                        ToolsListHandler handler, QJsonValue id);
    static QCoro::Task<> serveToolsCall(QPointer<McpServerSession> session,
                                        ToolsCallHandler handler, QJsonValue id, QString name,
                                        QJsonObject arguments);

    McpServerInfo m_info;
    InitializeHook m_initializeHook;
    ToolsListHandler m_toolsListHandler;
    ToolsCallHandler m_toolsCallHandler;
    QPointer<McpTransport> m_transport;
    State m_state = State::NotStarted;
    std::optional<McpClientInfo> m_clientInfo;
    QString m_protocolVersion;
};
