#include "agents/MCPService.h"
#include "agents/MCPSettings.h"
#include "agents/http/HTTPToken.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "agents/socket/MCPSocketServer.h"
#include "agents/socket/UnixSocket.h"
#include "app/AppDelegate.h"
#include "core/AppStore.h"
#include "core/Paths.h"

#include "../core/PortGuardTestSupport.h"
#include "HTTPTestClient.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <sys/socket.h>

namespace {

constexpr int deadlineMs = 15000;

// One request line sent on the agent socket and its answer line read back, on another thread
// while the delegate's event loop serves.
QByteArray exchangeOnSocket(const QByteArray& lines, int answers)
{
    return runOffMainThread([&] {
        auto socket = UnixSocket::connectTo(QFile::encodeName(Paths::socketPath()),
                                            UnixSocket::Blocking::yes);
        if (!socket)
            return QByteArray();
        if (::send(socket->get(), lines.constData(), static_cast<std::size_t>(lines.size()),
                   MSG_NOSIGNAL)
            != lines.size())
            return QByteArray();
        QByteArray received;
        char buffer[4096];
        while (received.count('\n') < answers) {
            const ssize_t count = ::recv(socket->get(), buffer, sizeof(buffer), 0);
            if (count <= 0)
                break;
            received.append(buffer, count);
        }
        return received;
    });
}

class AppDelegateAgents : public testing::Test
{
protected:
    TestEnvironment environment;
    MCPSettings settings;

    void SetUp() override
    {
        ASSERT_TRUE(settings.setEnabled(true));
        const QString folder = environment.root() + QStringLiteral("/web");
        QDir().mkpath(folder);
        AppEntry web;
        web.name = QStringLiteral("web");
        web.folder = folder;
        web.command = QStringLiteral("npm run dev");
        AppStore store(Paths::appsFile());
        ASSERT_TRUE(store.add(web));
    }
};

TEST_F(AppDelegateAgents, TheSocketServesTheAgentServiceUntilTheQuit)
{
    AppDelegate delegate({});
    ASSERT_TRUE(delegate.store().load());
    delegate.finishLaunching();
    ASSERT_NE(delegate.socketServer(), nullptr);
    ASSERT_TRUE(QFile::exists(Paths::socketPath()));

    const QByteArray answers = exchangeOnSocket(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"probe","version":"1"}}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_apps","arguments":{}}})"
        "\n",
        2);
    const QList<QByteArray> lines = answers.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << answers.toStdString();
    const QJsonObject result =
        QJsonDocument::fromJson(lines.at(1)).object().value("result").toObject();
    EXPECT_FALSE(result.value("isError").toBool());
    EXPECT_EQ(result.value("structuredContent")
                  .toObject()
                  .value("apps")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("name")
                  .toString(),
              QStringLiteral("web"))
        << answers.toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return delegate.mcpService().activeSessionCount() == 0; }, deadlineMs));
    ASSERT_EQ(delegate.mcpService().activity()->entries().size(), 1);

    EXPECT_TRUE(QCoro::waitFor(delegate.requestQuit()));
    EXPECT_FALSE(QFile::exists(Paths::socketPath()));
}

TEST_F(AppDelegateAgents, TheHTTPSettingIsAppliedAtLaunchAndTheListenerStopsAtQuit)
{
    const quint16 port = freePort();
    ASSERT_TRUE(settings.setHTTPEnabled(true));
    ASSERT_TRUE(settings.setHTTPPort(port));
    AppDelegate delegate({});
    delegate.finishLaunching();
    ASSERT_TRUE(
        waitUntil([&] { return delegate.httpEndpoint().httpPort().has_value(); }, deadlineMs))
        << delegate.httpEndpoint().httpError().value_or(QString()).toStdString();
    EXPECT_EQ(delegate.httpEndpoint().httpPort(), port);

    const QString token = QCoro::waitFor(delegate.httpToken().activeToken());
    const QByteArray initialize =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"probe","version":"1"}}})";
    const auto post = [&](const QByteArray& bearer) {
        return httpExchange(port, buildRequest("POST", "/mcp",
                                               "Content-Type: application/json\r\n"
                                               "Accept: application/json, text/event-stream\r\n"
                                               "Authorization: Bearer "
                                                   + bearer + "\r\n",
                                               initialize));
    };
    EXPECT_EQ(post("not-the-token").status, 401);
    const HTTPReply accepted = post(token.toLatin1());
    EXPECT_EQ(accepted.status, 200) << accepted.body.toStdString();
    EXPECT_FALSE(
        accepted.headers.value(QStringLiteral("MCP-Session-Id")).value_or(QString()).isEmpty());

    EXPECT_TRUE(QCoro::waitFor(delegate.requestQuit()));
    EXPECT_FALSE(delegate.httpEndpoint().httpPort().has_value());
    EXPECT_EQ(post(token.toLatin1()).status, 0); // nobody listens any more
}

} // namespace
