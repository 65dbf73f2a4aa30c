#pragma once

#include "agents/MCPActivityLog.h"
#include "agents/mcp/MCPStartError.h"
#include "agents/mcp/MCPToolDescriptor.h"
#include "agents/mcp/MCPToolResult.h"
#include "agents/tools/MCPTool.h"
#include "agents/tools/MCPToolContext.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <expected>
#include <memory>
#include <qcoro/qcorotask.h>

class MCPServerSession;
class MCPTransport;

// The application's agent server: one protocol session per connected agent, whatever carries
// it, all answered from one catalogue of tools under the user's agent settings, every call
// recorded in the activity log. Main thread only; settings are read at every list and call.
class MCPService : public QObject
{
    Q_OBJECT

public:
    // What the tools work with, and the activity log the service keeps beside them.
    struct Dependencies
    {
        // Handed whole to the tools' context, which the service owns.
        MCPToolContext::Parts toolContext;
        // Owned by the service, which loads it at once.
        std::unique_ptr<MCPActivityLog> activity;
    };

    static const QString serverName;
    static const QString serverTitle;
    static const QString instructions;
    // Given to agents when agents are turned off: at initialize and for every call.
    static const QString disabledText;
    // The client's name until its initialize request names it.
    static const QString defaultClientName;

    explicit MCPService(Dependencies dependencies, QObject* parent = nullptr);
    ~MCPService() override;

    // Serves a connected transport as one session until it closes. The service owns the
    // transport from here on, also when the session cannot start (it is then deleted later).
    [[nodiscard]] std::expected<void, MCPStartError> serve(MCPTransport* transport);

    // "tools/list": nothing while agents are off, else the allowed tools in catalogue order.
    [[nodiscard]] QList<MCPToolDescriptor> listTools() const;
    // "tools/call" on behalf of a client; recorded in the activity log. Never fails at the
    // protocol level. Safe to await after the service is gone (nothing is then recorded).
    [[nodiscard]] static QCoro::Task<MCPToolResult> callTool(QPointer<MCPService> service,
                                                             QString toolName,
                                                             QJsonObject arguments,
                                                             QString clientName);

    [[nodiscard]] const QList<MCPTool>& tools() const { return m_tools; }
    [[nodiscard]] int activeSessionCount() const { return m_activeSessionCount; }
    [[nodiscard]] MCPActivityLog* activity() const { return m_activity.get(); }

    // What the tools are given; owned by the service.
    [[nodiscard]] const MCPToolContext& toolContext() const { return *m_context; }

Q_SIGNALS:
    void activeSessionCountChanged(int count);

private:
    void removeSession(MCPServerSession* session);
    void updateActiveSessionCount();
    [[nodiscard]] bool isAllowed(const MCPTool& tool) const;
    [[nodiscard]] const MCPTool* tool(const QString& name) const;
    void record(const QString& clientName, const QString& toolName, const QJsonObject& arguments,
                const MCPToolOutput& output);

    std::unique_ptr<MCPToolContext> m_context;
    std::unique_ptr<MCPActivityLog> m_activity;
    QList<MCPTool> m_tools;
    // Sessions are children of the service, each owning its transport.
    QList<MCPServerSession*> m_sessions;
    int m_activeSessionCount = 0;
};
