#pragma once

#include "agents/MCPConfirmationGate.h"
#include "agents/MCPSettings.h"
#include "core/PortOwner.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class AppStore;
class BrowserCatalog;
class EnvEditorRegistry;
class ProcessManager;
class ReadinessTracker;

// What the agent tools work with, and nothing of the server around them. The service owns it
// and hands it to every handler weakly (the program may quit while a call waits for the user or
// the port search); a handler checks it after each wait. Main thread only.
class MCPToolContext : public QObject
{
    Q_OBJECT

public:
    // The search for the user's processes listening on a port, run off the main thread.
    using ListenerSearch = std::function<QCoro::Task<QList<PortOwner>>(quint16 port)>;

    struct Parts
    {
        // Not owned; they outlive the service.
        AppStore* store = nullptr;
        ProcessManager* processManager = nullptr;
        EnvEditorRegistry* envEditors = nullptr;
        BrowserCatalog* browsers = nullptr;
        ReadinessTracker* readiness = nullptr;
        MCPSettings settings;
        // Owned by the context. Without one, there is nobody to ask.
        std::unique_ptr<MCPConfirmationGate> confirmations;
        // Backups of agent writes go into its subfolder named after the app's id.
        QString envBackupRoot;
        // Without one, the port search of the port guard.
        ListenerSearch listenerSearch;
    };

    explicit MCPToolContext(Parts parts, QObject* parent = nullptr);

    [[nodiscard]] AppStore* store() const { return m_parts.store; }
    [[nodiscard]] ProcessManager* processManager() const { return m_parts.processManager; }
    [[nodiscard]] EnvEditorRegistry* envEditors() const { return m_parts.envEditors; }
    [[nodiscard]] BrowserCatalog* browsers() const { return m_parts.browsers; }
    [[nodiscard]] ReadinessTracker* readiness() const { return m_parts.readiness; }
    [[nodiscard]] const MCPSettings& settings() const { return m_parts.settings; }
    // The tools record and forget trusted commands through it.
    [[nodiscard]] MCPSettings& settings() { return m_parts.settings; }
    [[nodiscard]] MCPConfirmationGate* confirmations() const { return m_parts.confirmations.get(); }
    [[nodiscard]] const QString& envBackupRoot() const { return m_parts.envBackupRoot; }
    [[nodiscard]] const ListenerSearch& listenerSearch() const { return m_parts.listenerSearch; }

private:
    Parts m_parts;
};
