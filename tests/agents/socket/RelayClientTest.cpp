#include "RelayProcess.h"
#include "TestEnvironment.h"
#include "agents/mcp/MCPServerSession.h"
#include "agents/socket/MCPSocketServer.h"
#include "core/UniqueFD.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Sessions whose only tool answers after a minute, far longer than the test waits, or when the
// test lets it answer: a call must not outlive the test.
struct SlowSessions
{
    SlowSessions()
    {
        answer.setSingleShot(true);
        answer.start(60s);
    }

    void answerNow() { answer.start(0); }

    struct Served
    {
        std::unique_ptr<SocketTransport> transport;
        std::unique_ptr<MCPServerSession> session;
    };
    std::vector<Served> served;
    QTimer answer;
    int callsStarted = 0;
    int callsFinished = 0;

    [[nodiscard]] MCPSocketServer::SessionFactory factory()
    {
        return [this](std::unique_ptr<SocketTransport> transport) {
            auto session = std::make_unique<MCPServerSession>(
                MCPServerInfo{QStringLiteral("orvane-deploy"), QStringLiteral("1.0"),
                              QStringLiteral("Orvane Deploy"), QString()});
            session->setToolsCallHandler(
                [this](const QString&, const QJsonObject&) -> QCoro::Task<MCPToolResult> {
                    ++callsStarted;
                    // Awaited as a named value: g++ 12 may destroy an awaited temporary twice.
                    QCoro::Task<> answered = qCoro(answer).waitForTimeout();
                    co_await std::move(answered);
                    ++callsFinished;
                    co_return MCPToolResult{QStringLiteral("late"), std::nullopt, false};
                });
            EXPECT_TRUE(session->start(transport.get()));
            served.push_back({std::move(transport), std::move(session)});
        };
    }
};

// A relay on pipes of the test's own, as an agent client starts it.
struct SpawnedRelay
{
    pid_t pid = -1;
    UniqueFD input;  // the client's end of the relay's standard input
    UniqueFD output; // the client's end of the relay's standard output
};

SpawnedRelay spawnRelay(const QProcessEnvironment& environment)
{
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const QByteArray program = QFile::encodeName(builtRelay());
    std::vector<QByteArray> variables;
    for (const QString& variable : environment.toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(program.constData()), nullptr};
    SpawnedRelay relay;
    EXPECT_EQ(::posix_spawn(&relay.pid, program.constData(), &actions, nullptr, argv, envp.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    relay.input.reset(in[1]);
    relay.output.reset(out[0]);
    return relay;
}

// A process that holds the test's descriptors, but those in drop, until it is killed. Only
// async-signal-safe calls follow the fork.
pid_t holder(const std::vector<int>& drop = {})
{
    const pid_t child = ::fork();
    if (child == 0) {
        for (const int fd : drop)
            ::close(fd);
        for (;;)
            ::pause();
    }
    return child;
}

void reap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

struct GoneCase
{
    const char* name;
    // The relay's standard input stays open in a process the client started, which outlives it.
    bool inputOutlivesTheClient;
};

class RelayWithoutItsClient : public testing::TestWithParam<GoneCase>
{
};

} // namespace

TEST_P(RelayWithoutItsClient, EndsWhileACallIsStillPending)
{
    TestEnvironment env;
    SlowSessions sessions;
    MCPSocketServer server(sessions.factory());
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    SpawnedRelay relay = spawnRelay(strippedEnvironment(
        {QStringLiteral("XDG_RUNTIME_DIR=") + env.root() + QStringLiteral("/runtime")}));

    const QByteArray requests =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"gone","version":"1"}}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"slow"}})"
        "\n";
    ASSERT_EQ(::write(relay.input.get(), requests.constData(), std::size_t(requests.size())),
              requests.size());
    ::fcntl(relay.output.get(), F_SETFL, O_NONBLOCK);
    QByteArray answers;
    ASSERT_TRUE(waitUntil(
        [&] {
            char buffer[4096];
            const ssize_t count = ::read(relay.output.get(), buffer, sizeof(buffer));
            if (count > 0)
                answers.append(buffer, count);
            return answers.contains('\n') && sessions.callsStarted == 1;
        },
        20000))
        << answers.toStdString();

    pid_t survivor = -1;
    if (GetParam().inputOutlivesTheClient)
        survivor = holder({relay.output.get()});
    const pid_t client = holder();
    relay.input.reset();
    relay.output.reset();
    reap(client);

    int status = 0;
    const bool ended =
        waitUntil([&] { return ::waitpid(relay.pid, &status, WNOHANG) == relay.pid; }, 20000);
    if (!ended)
        reap(relay.pid);
    if (survivor > 0)
        reap(survivor);
    EXPECT_TRUE(ended);
    EXPECT_EQ(sessions.callsFinished, 0);
    sessions.answerNow();
    EXPECT_TRUE(waitUntil([&] { return sessions.callsFinished == sessions.callsStarted; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, RelayWithoutItsClient,
                         testing::Values(GoneCase{"ClientKilled", false},
                                         GoneCase{"ClientKilledInputLeftOpen", true}),
                         [](const testing::TestParamInfo<GoneCase>& param) {
                             return std::string(param.param.name);
                         });
