#pragma once

#include "agents/mcp/JSONRPCError.h"
#include "agents/mcp/JSONRPCRequest.h"
#include "agents/mcp/JSONRPCResponse.h"
#include "agents/mcp/MCPClientInfo.h"
#include "agents/mcp/MCPServerInfo.h"
#include "agents/mcp/MCPStartError.h"
#include "agents/mcp/MCPToolDescriptor.h"
#include "agents/mcp/MCPToolResult.h"
#include "agents/mcp/MCPTransport.h"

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
class MCPServerSession : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        notStarted,
        awaitingInitialize,
        operating,
        finished
    };

    // Called with the client's information before initialize is answered; an error fails the
    // initialize request with that code and message, and the session stays uninitialized.
    using InitializeHook = std::function<std::expected<void, JSONRPCError>(const MCPClientInfo&)>;
    using ToolsListHandler = std::function<QCoro::Task<QList<MCPToolDescriptor>>()>;
    // The arguments object is empty when the call has none.
    using ToolsCallHandler = std::function<QCoro::Task<MCPToolResult>(
        const QString& name, const QJsonObject& arguments)>;

    explicit MCPServerSession(MCPServerInfo info, QObject* parent = nullptr);
    ~MCPServerSession() override;

    // Handlers are copied into each request they serve, so whatever they capture lives as long
    // as that request, even when the session goes away first. Without a handler the method is
    // unknown (-32601). Set them before start().
    void setInitializeHook(InitializeHook hook);
    void setToolsListHandler(ToolsListHandler handler);
    void setToolsCallHandler(ToolsCallHandler handler);

    // Serves the transport until it closes; the transport is not owned and may be deleted at
    // any time (that ends the session too).
    [[nodiscard]] std::expected<void, MCPStartError> start(MCPTransport* transport);
    // Closes the transport and finishes; answers still being prepared are dropped.
    void stop();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isFinished() const { return m_state == State::finished; }
    // Known once a valid initialize request arrived (also when the hook refused it).
    [[nodiscard]] std::optional<MCPClientInfo> clientInfo() const { return m_clientInfo; }
    // The negotiated revision; empty before the handshake.
    [[nodiscard]] QString protocolVersion() const { return m_protocolVersion; }

    // Completes when the session has finished (at once if it already has).
    [[nodiscard]] QCoro::Task<> waitForFinished();

Q_SIGNALS:
    // Emitted once, when the transport closes or goes away, or at stop() or destruction.
    void finished();

private:
    void handleMessage(const QByteArray& bytes);
    void handleRequest(const JSONRPCRequest& request);
    [[nodiscard]] JSONRPCResponse initialize(const QJsonValue& id, const QJsonValue& params);
    void callTool(const QJsonValue& id, const QJsonValue& params);
    void reply(const JSONRPCResponse& response);
    // For the answers prepared by a handler: counted while under way, so that a transport whose
    // client stopped sending waits for them.
    void owe();
    void replyOwed(const JSONRPCResponse& response);
    void finish();

    static QCoro::Task<> serveToolsList(QPointer<MCPServerSession> session,
                                        ToolsListHandler handler, QJsonValue id);
    static QCoro::Task<> serveToolsCall(QPointer<MCPServerSession> session,
                                        ToolsCallHandler handler, QJsonValue id, QString name,
                                        QJsonObject arguments);

    MCPServerInfo m_info;
    InitializeHook m_initializeHook;
    ToolsListHandler m_toolsListHandler;
    ToolsCallHandler m_toolsCallHandler;
    QPointer<MCPTransport> m_transport;
    State m_state = State::notStarted;
    std::optional<MCPClientInfo> m_clientInfo;
    QString m_protocolVersion;
    int m_answersOwed = 0;
};
