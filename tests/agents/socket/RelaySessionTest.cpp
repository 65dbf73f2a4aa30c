#include "RelayProcess.h"
#include "TestEnvironment.h"
#include "agents/mcp/MCPServerSession.h"
#include "agents/socket/MCPSocketServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// One protocol session per connection, as the application serves them.
struct ServedSession
{
    std::unique_ptr<SocketTransport> transport;
    std::unique_ptr<MCPServerSession> session;
};

} // namespace

TEST(RelaySession, AnAgentClientTalksToAProtocolSessionThroughTheRelay)
{
    TestEnvironment env;
    std::vector<ServedSession> served;
    MCPSocketServer server([&served](std::unique_ptr<SocketTransport> transport) {
        auto session = std::make_unique<MCPServerSession>(
            MCPServerInfo{QStringLiteral("orvane-deploy"), QStringLiteral("1.0"),
                          QStringLiteral("Orvane Deploy"), QStringLiteral("Use list_apps first.")});
        ASSERT_TRUE(session->start(transport.get()));
        served.push_back({std::move(transport), std::move(session)});
    });
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);

    RelayProcess relay(builtRelay(), {},
                       strippedEnvironment({QStringLiteral("XDG_RUNTIME_DIR=") + env.root()
                                            + QStringLiteral("/runtime")}),
                       env.root());
    relay.write(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"claude-code","version":"2"}}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"ping"})"
        "\n");
    relay.closeInput();
    ASSERT_TRUE(relay.waitForExit(30000));
    EXPECT_EQ(relay.exitCode(), 0);

    QList<QByteArray> lines = relay.output().split('\n');
    ASSERT_EQ(lines.size(), 3) << relay.output().toStdString();
    EXPECT_EQ(lines[2], QByteArray());
    const QJsonObject initialized = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(initialized.value(QLatin1String("id")).toInt(), 1);
    EXPECT_EQ(initialized.value(QLatin1String("result"))
                  .toObject()
                  .value(QLatin1String("protocolVersion"))
                  .toString(),
              QStringLiteral("2025-06-18"));
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object(),
              QJsonDocument::fromJson(R"({"jsonrpc":"2.0","id":2,"result":{}})").object());

    // The end of the client's input ended the connection, and with it the session.
    ASSERT_EQ(served.size(), 1U);
    ASSERT_TRUE(waitUntil([&] { return served[0].session->isFinished(); }, 10000));
    EXPECT_EQ(served[0].session->clientInfo()->name, QStringLiteral("claude-code"));
}
