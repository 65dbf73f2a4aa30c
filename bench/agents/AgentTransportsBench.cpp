// Round trips of "tools/call list_apps" with 100 registered apps, as agents make them: through the
// relay program and the agent socket, over HTTP, and from 20 socket clients at once. The server
// side is the application's own: the agent service, the socket server and the HTTP endpoint on
// this process's main thread; every client runs on a thread of its own.

#include "agents/MCPService.h"
#include "agents/MCPSettings.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "agents/socket/MCPSocketServer.h"
#include "agents/socket/UnixSocket.h"
#include "core/AppStore.h"
#include "core/Paths.h"
#include "core/ProcessManager.h"

#include "HTTPTestClient.h"

#include <QCoreApplication>
#include <QDir>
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

constexpr int apps = 100;
constexpr int calls = 2000;
constexpr int concurrentClients = 20;
constexpr int callsPerConcurrentClient = 200;

const QByteArray token = "4f2a9c0d1e8b7a6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c";
const QByteArray initialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";
const QByteArray initialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
const QByteArray listApps =
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_apps","arguments":{}}})";

using Latencies = std::vector<double>; // milliseconds

double elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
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
    if (!writeAll(in, initialize + '\n') || !readLine(out, pending)
        || !writeAll(in, initialized + '\n'))
        return {};
    Latencies latencies;
    latencies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!writeAll(in, listApps + '\n'))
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
    QByteArray headers = "Authorization: Bearer " + token
                         + "\r\nAccept: application/json, text/event-stream\r\n"
                           "Content-Type: application/json\r\n";
    if (!sessionID.isEmpty())
        headers += "MCP-Session-Id: " + sessionID + "\r\nMCP-Protocol-Version: 2025-06-18\r\n";
    return parseHTTPReply(exchangeBlocking(port, {buildRequest("POST", "/mcp", headers, body)}));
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
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root.path() + QStringLiteral("/runtime")).toUtf8());
    QDir().mkpath(root.path() + QStringLiteral("/runtime"));

    // Each app with a URL template resolved from its own .env file, as most are.
    AppStore store(Paths::appsFile());
    for (int i = 0; i < apps; ++i) {
        const QString folder = root.path() + QStringLiteral("/projects/app-%1").arg(i);
        QDir().mkpath(folder);
        QFile env(folder + QStringLiteral("/.env"));
        if (!env.open(QIODevice::WriteOnly)
            || env.write("PORT=" + QByteArray::number(3000 + i) + "\nDB_PASSWORD=hunter2hunter2\n")
                   < 0)
            return 1;
        AppEntry entry;
        entry.name = QStringLiteral("App %1").arg(i);
        entry.folder = folder;
        entry.command = QStringLiteral("npm run dev");
        entry.url = QStringLiteral("http://localhost:${PORT}");
        if (!store.add(entry))
            return 1;
    }
    const quint16 port = freePort();
    MCPSettings settings;
    if (!settings.setEnabled(true) || !settings.setHTTPEnabled(true) || !settings.setHTTPPort(port))
        return 1;

    ProcessManager processes(std::nullopt);
    MCPService::Dependencies dependencies;
    dependencies.store = &store;
    dependencies.processManager = &processes;
    dependencies.settings = settings;
    MCPService service(std::move(dependencies));
    MCPSocketServer sockets([&service](std::unique_ptr<SocketTransport> transport) {
        static_cast<void>(service.serve(transport.release()));
    });
    if (!sockets.start() || !sockets.isListening())
        return 1;
    MCPHTTPEndpoint endpoint(
        settings, []() -> QCoro::Task<QString> { co_return QString::fromLatin1(token); },
        [&service](MCPTransport* transport) { return service.serve(transport); });
    endpoint.applyHTTPSettings();
    if (endpoint.httpPort() != port)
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
