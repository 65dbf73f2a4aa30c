#include "BenchAgentServer.h"

#include "core/AppStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace BenchAgents {

void useHome(const QTemporaryDir& root)
{
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root.path() + QStringLiteral("/runtime")).toUtf8());
    QDir().mkpath(root.path() + QStringLiteral("/runtime"));
}

bool registerApps(AppStore& store, const QString& root, int count, bool withURL)
{
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QStringLiteral("/projects/app-%1").arg(i);
        QDir().mkpath(folder);
        AppEntry entry;
        entry.name = QStringLiteral("App %1").arg(i);
        entry.folder = folder;
        entry.command = QStringLiteral("npm run dev");
        if (withURL) {
            QFile env(folder + QStringLiteral("/.env"));
            const QByteArray values =
                "PORT=" + QByteArray::number(3000 + i) + "\nDB_PASSWORD=hunter2hunter2\n";
            if (!env.open(QIODevice::WriteOnly) || env.write(values) != values.size())
                return false;
            entry.url = QStringLiteral("http://localhost:${PORT}");
        }
        if (!store.add(entry))
            return false;
    }
    return true;
}

QByteArray postHeaders(const QByteArray& sessionID)
{
    QByteArray headers = "Authorization: Bearer " + token
                         + "\r\nAccept: application/json, text/event-stream\r\n"
                           "Content-Type: application/json\r\n";
    if (!sessionID.isEmpty())
        headers += "MCP-Session-Id: " + sessionID + "\r\nMCP-Protocol-Version: 2025-06-18\r\n";
    return headers;
}

Server::Server(AppStore& store, quint16 port)
    : m_port(port)
    , m_configured(m_settings.setEnabled(true) && m_settings.setHTTPEnabled(true)
                   && m_settings.setHTTPPort(port))
    , m_service(dependencies(store, m_processes, m_readiness, m_settings))
    , m_endpoint(
          m_settings, []() -> QCoro::Task<QString> { co_return QString::fromLatin1(token); },
          [this](MCPTransport* transport) { return m_service.serve(transport); })
{
    m_endpoint.applyHTTPSettings();
}

bool Server::listening() const
{
    return m_configured && m_endpoint.httpPort() == m_port;
}

MCPService::Dependencies Server::dependencies(AppStore& store, ProcessManager& processes,
                                              ReadinessTracker& readiness,
                                              const MCPSettings& settings)
{
    MCPService::Dependencies result;
    result.toolContext.store = &store;
    result.toolContext.processManager = &processes;
    result.toolContext.readiness = &readiness;
    result.toolContext.settings = settings;
    return result;
}

} // namespace BenchAgents
