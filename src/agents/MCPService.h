#pragma once

#include "agents/MCPActivityLog.h"
#include "agents/MCPConfirmationGate.h"
#include "agents/MCPSettings.h"
#include "agents/mcp/MCPStartError.h"
#include "agents/mcp/MCPToolDescriptor.h"
#include "agents/mcp/MCPToolResult.h"
#include "agents/tools/MCPAppInfo.h"
#include "agents/tools/MCPTool.h"
#include "agents/tools/MCPToolError.h"
#include "core/AppEntry.h"
#include "core/AppProcess.h"
#include "core/PortOwner.h"
#include "env/EditableEnvFile.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppStore;
class BrowserCatalog;
class EnvEditorRegistry;
class MCPServerSession;
class MCPTransport;
class ProcessManager;

// The application's agent server: one protocol session per connected agent, whatever carries
// it, all answered from one catalogue of tools under the user's agent settings, every call
// recorded in the activity log. Main thread only; settings are read at every list and call.
class MCPService : public QObject
{
    Q_OBJECT

public:
    // The search for the user's processes listening on a port, run off the main thread.
    using ListenerSearch = std::function<QCoro::Task<QList<PortOwner>>(quint16 port)>;

    struct Dependencies
    {
        // Not owned; they outlive the service.
        AppStore* store = nullptr;
        ProcessManager* processManager = nullptr;
        EnvEditorRegistry* envEditors = nullptr;
        BrowserCatalog* browsers = nullptr;
        MCPSettings settings;
        // Owned by the service.
        std::unique_ptr<MCPConfirmationGate> confirmations;
        // Owned by the service, which loads it at once.
        std::unique_ptr<MCPActivityLog> activity;
        // Backups of agent writes go into its subfolder named after the app's id.
        QString envBackupRoot;
        // Without one, the port search of the port guard.
        ListenerSearch listenerSearch;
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

    [[nodiscard]] AppStore* store() const { return m_store; }
    [[nodiscard]] ProcessManager* processManager() const { return m_processManager; }
    [[nodiscard]] EnvEditorRegistry* envEditors() const { return m_envEditors; }
    [[nodiscard]] BrowserCatalog* browsers() const { return m_browsers; }
    [[nodiscard]] const MCPSettings& settings() const { return m_settings; }
    // The tools record and forget trusted commands through it.
    [[nodiscard]] MCPSettings& settings() { return m_settings; }
    [[nodiscard]] MCPConfirmationGate* confirmations() const { return m_confirmations.get(); }
    [[nodiscard]] const QString& envBackupRoot() const { return m_envBackupRoot; }
    [[nodiscard]] const ListenerSearch& listenerSearch() const { return m_listenerSearch; }

    // Helpers the tools share.

    // Spaces and tabs trimmed; the first app whose id is exactly the value, else the first whose
    // name matches ignoring case. The error quotes the value as given.
    [[nodiscard]] std::expected<AppEntry, MCPToolError> findApp(const QString& value) const;
    // The "app" argument read and looked up.
    [[nodiscard]] std::expected<AppEntry, MCPToolError>
    appArgument(const MCPArguments& arguments) const;
    // The file named by the "file" argument inside the app's folder, else the app's first
    // editable .env file.
    [[nodiscard]] static std::expected<EditableEnvFile, MCPToolError>
    resolveEnvFile(const AppEntry& app, const std::optional<QString>& file);
    // The short description: configuration, resolved URL and status.
    [[nodiscard]] MCPAppInfo appInfo(const AppEntry& app) const;
    // The detailed description, with .env files, port and who else listens on it. Awaits the
    // port search; safe to await after the service is gone.
    [[nodiscard]] QCoro::Task<MCPAppInfo> detailedAppInfo(AppEntry app);
    [[nodiscard]] QString statusText(const QString& appID) const;
    [[nodiscard]] static QString statusText(AppProcess::Status status);
    // Values of the app's sensitive .env variables with at least 4 characters, longest first;
    // none when the user lets agents see them.
    [[nodiscard]] QStringList sensitiveValues(const AppEntry& app) const;

Q_SIGNALS:
    void activeSessionCountChanged(int count);

private:
    void removeSession(MCPServerSession* session);
    void updateActiveSessionCount();
    [[nodiscard]] bool isAllowed(const MCPTool& tool) const;
    [[nodiscard]] const MCPTool* tool(const QString& name) const;
    void record(const QString& clientName, const QString& toolName, const QJsonObject& arguments,
                const MCPToolOutput& output);

    AppStore* m_store;
    ProcessManager* m_processManager;
    EnvEditorRegistry* m_envEditors;
    BrowserCatalog* m_browsers;
    MCPSettings m_settings;
    std::unique_ptr<MCPConfirmationGate> m_confirmations;
    std::unique_ptr<MCPActivityLog> m_activity;
    QString m_envBackupRoot;
    ListenerSearch m_listenerSearch;
    QList<MCPTool> m_tools;
    // Sessions are children of the service, each owning its transport.
    QList<MCPServerSession*> m_sessions;
    int m_activeSessionCount = 0;
};
