#pragma once

#include "agents/MCPService.h"
#include "agents/MCPSettings.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "core/ProcessManager.h"
#include "stack/ReadinessTracker.h"

#include <QByteArray>
#include <QString>

class AppStore;
class QTemporaryDir;

// What the agent benchmarks share: a private home full of registered apps, and the application's
// own agent service and HTTP endpoint serving it on this process's main thread.
namespace BenchAgents {

inline const QByteArray token = "4f2a9c0d1e8b7a6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c";
inline const QByteArray initialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";
inline const QByteArray initialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
inline const QByteArray listApps =
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_apps","arguments":{}}})";

// Points HOME and the XDG folders into `root`, so that nothing of the user's is read or written.
void useHome(const QTemporaryDir& root);

// Registers `count` apps in folders under `root`. With `withURL`, each has a URL template resolved
// from a .env file of its own, as most apps do.
[[nodiscard]] bool registerApps(AppStore& store, const QString& root, int count, bool withURL);

// The header lines of a POST to the endpoint with the token, inside `sessionID` when one is given.
[[nodiscard]] QByteArray postHeaders(const QByteArray& sessionID);

// The agent service over `store`, and the HTTP endpoint listening on `port` with the token above.
class Server
{
public:
    Server(AppStore& store, quint16 port);

    [[nodiscard]] bool listening() const;
    [[nodiscard]] MCPService& service() { return m_service; }

private:
    static MCPService::Dependencies dependencies(AppStore& store, ProcessManager& processes,
                                                 ReadinessTracker& readiness,
                                                 const MCPSettings& settings);

    quint16 m_port;
    MCPSettings m_settings;
    bool m_configured;
    ProcessManager m_processes{std::nullopt};
    ReadinessTracker m_readiness{&m_processes};
    MCPService m_service;
    MCPHTTPEndpoint m_endpoint;
};

} // namespace BenchAgents
