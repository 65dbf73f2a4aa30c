#include "RelayProcess.h"
#include "SocketTestClient.h"
#include "TestEnvironment.h"
#include "agents/socket/MCPSocketServer.h"
#include "core/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray numberedLines(qsizetype total)
{
    QByteArray bytes;
    bytes.reserve(total + 4096);
    for (int i = 0; bytes.size() < total; ++i)
        bytes += "{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray::number(i) + ",\"pad\":\""
                 + QByteArray(1 + (i * 53) % 2500, 'p') + "\"}\n";
    return bytes;
}

// Sends the bytes through a relay to an echoing server and expects them back unchanged, then
// ends the input and expects the relay to finish cleanly.
void expectEchoThroughRelay(RelayProcess& relay, const QByteArray& sent)
{
    relay.write(sent);
    ASSERT_TRUE(relay.waitForOutput(sent.size(), 120000))
        << relay.output().size() << " of " << sent.size();
    relay.closeInput();
    ASSERT_TRUE(relay.waitForExit(30000));
    EXPECT_TRUE(relay.exitedNormally());
    EXPECT_EQ(relay.exitCode(), 0);
    EXPECT_EQ(relay.output().size(), sent.size());
    EXPECT_TRUE(relay.output() == sent);
    EXPECT_EQ(relay.errors(), QByteArray());
}

struct CopyCase
{
    const char* name;
    bool asMainProgram; // "orvane-deploy --mcp-relay" instead of "orvane-mcp"
    qsizetype bytes;
};

class RelayCopy : public testing::TestWithParam<CopyCase>
{
};

} // namespace

TEST_P(RelayCopy, CopiesBothWaysWithoutLossOrReordering)
{
    TestEnvironment env;
    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    const CopyCase& testCase = GetParam();
    RelayProcess relay(testCase.asMainProgram ? builtProgram() : builtRelay(),
                       testCase.asMainProgram ? QStringList{QStringLiteral("--mcp-relay")}
                                              : QStringList{},
                       strippedEnvironment({QStringLiteral("XDG_RUNTIME_DIR=") + env.root()
                                            + QStringLiteral("/runtime")}),
                       env.root());
    expectEchoThroughRelay(relay, numberedLines(testCase.bytes));
    EXPECT_EQ(sessions.count(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Cases, RelayCopy,
                         testing::Values(CopyCase{"RelayLinkTenMegabytes", false, 10 * 1024 * 1024},
                                         CopyCase{"MainProgramWithOption", true, 256 * 1024}),
                         [](const testing::TestParamInfo<CopyCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(RelayCopyWithoutRuntimeVariable, FindsTheSocketInTheUserRuntimeFolder)
{
    const QString userRun = QStringLiteral("/run/user/%1").arg(::getuid());
    const bool created = !QFileInfo::exists(userRun);
    if (created && (::getuid() != 0 || ::mkdir(QFile::encodeName(userRun).constData(), 0700) != 0))
        GTEST_SKIP() << "no " << userRun.toStdString() << " and it cannot be made here";
    if (QFileInfo(userRun).ownerId() != ::getuid())
        GTEST_SKIP() << userRun.toStdString() << " is not ours";
    TestEnvironment env;
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    const QString path = Paths::socketPath();
    ASSERT_EQ(path, userRun + QStringLiteral("/Brevant/mcp.sock"));
    if (echoThrough(path, "{}") == "{}")
        GTEST_SKIP() << "a running copy of the application serves " << path.toStdString();
    {
        EchoSessions sessions;
        MCPSocketServer server(sessions.factory());
        ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
        RelayProcess relay(builtRelay(), {}, strippedEnvironment(), env.root());
        expectEchoThroughRelay(relay, numberedLines(64 * 1024));
    }
    QDir().rmdir(userRun + QStringLiteral("/Brevant"));
    if (created)
        QDir().rmdir(userRun);
}

TEST(RelayCopy, EndsWhenTheApplicationClosesTheConnection)
{
    TestEnvironment env;
    std::vector<std::unique_ptr<SocketTransport>> transports;
    MCPSocketServer server([&transports](std::unique_ptr<SocketTransport> transport) {
        SocketTransport* raw = transport.get();
        QObject::connect(raw, &SocketTransport::messageReceived, raw, [raw] { raw->close(); });
        transports.push_back(std::move(transport));
    });
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    RelayProcess relay(builtRelay(), {},
                       strippedEnvironment({QStringLiteral("XDG_RUNTIME_DIR=") + env.root()
                                            + QStringLiteral("/runtime")}),
                       env.root());
    relay.write("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n");
    // Its input stays open: the end of the connection alone ends it.
    ASSERT_TRUE(relay.waitForExit(30000));
    EXPECT_EQ(relay.exitCode(), 0);
    EXPECT_EQ(relay.output(), QByteArray());
    EXPECT_EQ(relay.errors(), QByteArray());
}
