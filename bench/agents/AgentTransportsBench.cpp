// Round trips of "tools/call list_apps" with 100 registered apps, as agents make them: through the
// relay program and the agent socket, over HTTP, and from 20 socket clients at once. The server
// side is the application's own: the agent service, the socket server and the HTTP endpoint on
// this process's main thread; every client runs on a thread of its own.

#include "agents/socket/MCPSocketServer.h"
#include "agents/socket/UnixSocket.h"
#include "core/AppStore.h"
#include "core/Paths.h"
#include "core/PosixIO.h"

#include "BenchAgentServer.h"
#include "HTTPTestClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace BenchAgents;

constexpr int apps = 100;
constexpr int calls = 2000;
constexpr int concurrentClients = 20;
constexpr int callsPerConcurrentClient = 200;

using Latencies = std::vector<double>; // milliseconds

double elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// Reads one line from a stream, keeping what follows it in `pending`.
std::optional<QByteArray> readLine(int fd, QByteArray& pending)
{
    for (;;) {
        const qsizetype end = pending.indexOf('\n');
        if (end >= 0) {
            QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            return line;
        }
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        pending.append(buffer, n);
    }
}

// One line-based session: initialize, then `count` calls each timed to its answer. Empty on a
// failure.
Latencies lineSession(int in, int out, int count)
{
    QByteArray pending;
    if (!PosixIO::writeAll(in, initialize + '\n') || !readLine(out, pending)
        || !PosixIO::writeAll(in, initialized + '\n'))
        return {};
    Latencies latencies;
    latencies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!PosixIO::writeAll(in, listApps + '\n'))
            return {};
        const std::optional<QByteArray> answer = readLine(out, pending);
        if (!answer || !answer->contains("\"structuredContent\""))
            return {};
        latencies.push_back(elapsedMs(start));
    }
    return latencies;
}

Latencies throughRelay(const QByteArray& relay)
{
    int toRelay[2];
    int fromRelay[2];
    if (::pipe2(toRelay, O_CLOEXEC) != 0 || ::pipe2(fromRelay, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toRelay[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromRelay[1], STDOUT_FILENO);
    char* arguments[] = {const_cast<char*>(relay.constData()), nullptr};
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, relay.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toRelay[0]);
    ::close(fromRelay[1]);
    Latencies latencies = spawned == 0 ? lineSession(toRelay[1], fromRelay[0], calls) : Latencies{};
    ::close(toRelay[1]); // the relay ends when its input does
    ::close(fromRelay[0]);
    if (spawned == 0)
        ::waitpid(pid, nullptr, 0);
    return latencies;
}

Latencies onSocket(int count)
{
    auto socket =
        UnixSocket::connectTo(QFile::encodeName(Paths::socketPath()), UnixSocket::Blocking::yes);
    if (!socket)
        return {};
    return lineSession(socket->get(), socket->get(), count);
}

// One request on its own connection (the listener answers one per connection), read to the end.
HTTPReply post(quint16 port, const QByteArray& body, const QByteArray& sessionID)
{
    return parseHTTPReply(
        exchangeBlocking(port, {buildRequest("POST", "/mcp", postHeaders(sessionID), body)}));
}

// A new session, then the calls in it; the second list is the time to open the session.
std::pair<Latencies, Latencies> overHTTP(quint16 port)
{
    Latencies opening;
    QByteArray sessionID;
    for (int i = 0; i < 200; ++i) {
        const auto start = std::chrono::steady_clock::now();
        sessionID = post(port, initialize, {})
                        .headers.value(QStringLiteral("MCP-Session-Id"))
                        .value_or(QString())
                        .toLatin1();
        if (sessionID.isEmpty() || post(port, initialized, sessionID).status != 202)
            return {};
        opening.push_back(elapsedMs(start));
    }
    Latencies latencies;
    latencies.reserve(calls);
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const HTTPReply reply = post(port, listApps, sessionID);
        if (reply.status != 200 || !reply.body.contains("\"structuredContent\""))
            return {};
        latencies.push_back(elapsedMs(start));
    }
    return {latencies, opening};
}

void report(QTextStream& out, const QString& what, Latencies latencies)
{
    if (latencies.empty()) {
        out << what << ": failed\n";
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    out << what << " median: " << QString::number(latencies[latencies.size() / 2], 'f', 3)
        << " ms\n";
    out << what
        << " 99th percentile: " << QString::number(latencies[latencies.size() * 99 / 100], 'f', 3)
        << " ms\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir root;
    useHome(root);

    // Each app with a URL template resolved from its own .env file, as most are.
    AppStore store(Paths::appsFile());
    if (!registerApps(store, root.path(), apps, true))
        return 1;
    const quint16 port = freePort();
    Server server(store, port);
    if (!server.listening())
        return 1;
    MCPSocketServer sockets([&server](std::unique_ptr<SocketTransport> transport) {
        static_cast<void>(server.service().serve(transport.release()));
    });
    if (!sockets.start() || !sockets.isListening())
        return 1;

    QTextStream out(stdout);
    out << "registered apps: " << apps << " apps\n";
    // Every client runs off the main thread, whose event loop serves it.
    const Latencies relayed = runOffMainThread(
        [] { return throughRelay(QFile::encodeName(QStringLiteral(ORVANE_RELAY))); });
    report(out, QStringLiteral("relay and socket round trip"), relayed);
    out.flush();

    const std::pair<Latencies, Latencies> http =
        runOffMainThread([port] { return overHTTP(port); });
    report(out, QStringLiteral("HTTP round trip"), http.first);
    report(out, QStringLiteral("new HTTP session (initialize, initialized)"), http.second);
    out.flush();

    std::vector<Latencies> perClient(concurrentClients);
    const auto start = std::chrono::steady_clock::now();
    static_cast<void>(runOffMainThread([&perClient] {
        std::vector<std::thread> clients;
        for (int i = 0; i < concurrentClients; ++i)
            clients.emplace_back(
                [&perClient, i] { perClient[i] = onSocket(callsPerConcurrentClient); });
        for (std::thread& client : clients)
            client.join();
        return true;
    }));
    const double seconds = elapsedMs(start) / 1000;
    Latencies together;
    for (const Latencies& one : perClient) {
        if (one.empty()) {
            together.clear();
            break;
        }
        together.insert(together.end(), one.begin(), one.end());
    }
    report(out, QStringLiteral("20 concurrent socket clients, round trip"), together);
    out << "20 concurrent socket clients, calls per second: " << qRound(together.size() / seconds)
        << " calls/s\n";
    return relayed.empty() || http.first.empty() || together.empty() ? 1 : 0;
}
