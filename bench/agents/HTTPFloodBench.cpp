// What a flood of header lines on the agents' HTTP endpoint costs everyone else: one client sends
// a head of about 4 MB (the most the listener buffers) of distinct short header lines, and then
// one of as many long lines as the listener takes, while a second client, in an HTTP session of
// its own, calls "tools/call list_apps" once every 10 ms. The figures are the longest round trip
// the second client sees while each flood is under way, beside the same without a flood. The server
// side is the application's own: the agent service and the HTTP endpoint on this process's main
// thread; each client runs on a thread of its own.
//
// Usage: bench_http_flood [flood size in MB, default 4]

#include "agents/MCPService.h"
#include "agents/MCPSettings.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "core/AppStore.h"
#include "core/Paths.h"
#include "core/ProcessManager.h"

#include "HTTPTestClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int apps = 20;
constexpr auto callInterval = std::chrono::milliseconds(10);
constexpr auto quietBeforeAndAfter = std::chrono::milliseconds(500);

const QByteArray token = "4f2a9c0d1e8b7a6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c";
const QByteArray initialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";
const QByteArray initialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
const QByteArray listApps =
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_apps","arguments":{}}})";

struct Call
{
    Clock::time_point start;
    Clock::time_point end;
    bool ok = false;
};

struct Flood
{
    Clock::time_point start;
    Clock::time_point end;
    QByteArray statusLine;
};

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Sends `request` on a connection of its own and reads the answer to the end, however long the
// server takes: on a server that parses a flood slowly, that wait is what this measures.
QByteArray exchange(quint16 port, const QByteArray& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray received;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t n = ::send(fd, request.constData() + sent,
                                     static_cast<size_t>(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        char buffer[65536];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            received.append(buffer, n);
    }
    ::close(fd);
    return received;
}

HTTPReply post(quint16 port, const QByteArray& body, const QByteArray& sessionID)
{
    QByteArray headers = "Authorization: Bearer " + token
                         + "\r\nAccept: application/json, text/event-stream\r\n"
                           "Content-Type: application/json\r\n";
    if (!sessionID.isEmpty())
        headers += "MCP-Session-Id: " + sessionID + "\r\nMCP-Protocol-Version: 2025-06-18\r\n";
    return parseHTTPReply(exchange(port, buildRequest("POST", "/mcp", headers, body)));
}

// Opens a session, then calls list_apps every callInterval until `stop`.
std::vector<Call> callRegularly(quint16 port, const std::atomic<bool>& stop)
{
    const QByteArray sessionID = post(port, initialize, {})
                                     .headers.value(QStringLiteral("MCP-Session-Id"))
                                     .value_or(QString())
                                     .toLatin1();
    if (sessionID.isEmpty() || post(port, initialized, sessionID).status != 202)
        return {};
    std::vector<Call> calls;
    auto next = Clock::now();
    while (!stop) {
        Call call;
        call.start = Clock::now();
        const HTTPReply reply = post(port, listApps, sessionID);
        call.end = Clock::now();
        call.ok = reply.status == 200 && reply.body.contains("\"structuredContent\"");
        calls.push_back(call);
        next += callInterval;
        std::this_thread::sleep_until(std::max(next, Clock::now()));
    }
    return calls;
}

// Distinct short header lines up to `size` bytes, then the blank line that ends the head.
QByteArray shortLinesHead(qsizetype size)
{
    QByteArray head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    head.reserve(size + 64);
    for (qint64 i = 0; head.size() < size - 2; ++i)
        head += QByteArray::number(i, 36) + ":\r\n";
    return head + "\r\n";
}

// As many header lines as the listener takes, each as long as needed to fill `size` bytes.
QByteArray longLinesHead(qsizetype size)
{
    constexpr int lines = 256;
    QByteArray head = "POST /mcp HTTP/1.1\r\n";
    const qsizetype lineLength = (size - head.size()) / lines - 4;
    for (int i = 0; i < lines - 1; ++i)
        head += "x" + QByteArray::number(i, 36) + ":" + QByteArray(lineLength, 'v') + "\r\n";
    return head + "\r\n";
}

Flood flood(quint16 port, const QByteArray& head)
{
    Flood result;
    result.start = Clock::now();
    const QByteArray received = exchange(port, head);
    result.end = Clock::now();
    result.statusLine = received.left(received.indexOf("\r\n"));
    return result;
}

// The longest round trip among the calls that overlap [from, to].
double longest(const std::vector<Call>& calls, Clock::time_point from, Clock::time_point to)
{
    double worst = 0;
    for (const Call& call : calls) {
        if (call.end >= from && call.start <= to)
            worst = std::max(worst, milliseconds(call.end - call.start));
    }
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    const double floodMB = argc > 1 ? QByteArray(argv[1]).toDouble() : 4.0;
    if (floodMB <= 0)
        return 2;
    QTemporaryDir root;
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root.path() + QStringLiteral("/runtime")).toUtf8());
    QDir().mkpath(root.path() + QStringLiteral("/runtime"));

    AppStore store(Paths::appsFile());
    for (int i = 0; i < apps; ++i) {
        const QString folder = root.path() + QStringLiteral("/projects/app-%1").arg(i);
        QDir().mkpath(folder);
        AppEntry entry;
        entry.name = QStringLiteral("App %1").arg(i);
        entry.folder = folder;
        entry.command = QStringLiteral("npm run dev");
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
    MCPHTTPEndpoint endpoint(
        settings, []() -> QCoro::Task<QString> { co_return QString::fromLatin1(token); },
        [&service](MCPTransport* transport) { return service.serve(transport); });
    endpoint.applyHTTPSettings();
    if (endpoint.httpPort() != port)
        return 1;

    const auto floodBytes = static_cast<qsizetype>(floodMB * 1'000'000) - 1000;
    const QByteArray heads[] = {shortLinesHead(floodBytes), longLinesHead(floodBytes)};
    std::vector<Call> calls;
    Flood flooded[2];
    static_cast<void>(runOffMainThread([&] {
        std::atomic<bool> stop = false;
        std::thread caller([&] { calls = callRegularly(port, stop); });
        for (int i = 0; i < 2; ++i) {
            std::this_thread::sleep_for(quietBeforeAndAfter);
            flooded[i] = flood(port, heads[i]);
        }
        std::this_thread::sleep_for(quietBeforeAndAfter);
        stop = true;
        caller.join();
        return true;
    }));

    QTextStream out(stdout);
    const bool allAnswered =
        !calls.empty()
        && std::all_of(calls.begin(), calls.end(), [](const Call& c) { return c.ok; });
    if (!allAnswered) {
        out << "list_apps every 10 ms: failed\n";
        return 1;
    }
    const QString size = QString::number(floodMB, 'g', 3);
    out << "list_apps every 10 ms, longest round trip without a flood: "
        << QString::number(longest(calls, calls.front().start, flooded[0].start), 'f', 1)
        << " ms\n";
    const char* kinds[] = {"distinct short header lines", "256 long header lines"};
    for (int i = 0; i < 2; ++i) {
        const QString what = size + QStringLiteral(" MB head of ") + QLatin1String(kinds[i]);
        out << what << ", answered after: "
            << QString::number(milliseconds(flooded[i].end - flooded[i].start), 'f', 1) << " ms ("
            << flooded[i].statusLine << ")\n";
        out << "list_apps every 10 ms, longest round trip during a " << what << ": "
            << QString::number(longest(calls, flooded[i].start, flooded[i].end), 'f', 1) << " ms\n";
    }
    return 0;
}
