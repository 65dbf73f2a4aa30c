#pragma once

#include "agents/socket/SocketTransport.h"

#include "MCPTestClient.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

// An agent connected straight to the running program's socket (Paths::socketPath()), as the
// relay connects, driven from the test's event loop.
class ProgramAgent
{
public:
    // Connects, trying again until the program listens or the time is up.
    explicit ProgramAgent(int timeoutMs = 20000);

    [[nodiscard]] bool isConnected() const { return m_client != nullptr; }
    [[nodiscard]] MCPTestClient& client() { return *m_client; }
    // initialize, then a tools/call; the call's result text, empty when there is none.
    [[nodiscard]] QString callAfterInitialize(const QString& tool, const QJsonObject& arguments);

private:
    std::unique_ptr<SocketTransport> m_transport;
    std::unique_ptr<MCPTestClient> m_client;
};

// Whether the program answers a ping on its socket within the time.
[[nodiscard]] bool programAnswersOnSocket(int timeoutMs = 20000);
