// What a flood of header lines on the agents' HTTP endpoint costs everyone else: one client sends
// a head of about 4 MB (the most the listener buffers) of distinct short header lines, and then
// one of as many long lines as the listener takes, while a second client, in an HTTP session of
// its own, calls "tools/call list_apps" once every 10 ms. The figures are the longest round trip
// the second client sees while each flood is under way, beside the same without a flood. The server
// side is the application's own: the agent service and the HTTP endpoint on this process's main
// thread; each client runs on a thread of its own.
//
// Usage: bench_http_flood [flood size in MB, default 4]

#include "core/AppStore.h"
#include "core/Paths.h"

#include "BenchAgentServer.h"
#include "HTTPTestClient.h"

#include <QCoreApplication>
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

using namespace BenchAgents;

using Clock = std::chrono::steady_clock;

constexpr int apps = 20;
constexpr auto callInterval = std::chrono::milliseconds(10);
constexpr auto quietBeforeAndAfter = std::chrono::milliseconds(500);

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
    return parseHTTPReply(
        exchange(port, buildRequest("POST", "/mcp", postHeaders(sessionID), body)));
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
    useHome(root);

    AppStore store(Paths::appsFile());
    if (!registerApps(store, root.path(), apps, false))
        return 1;
    const quint16 port = freePort();
    Server server(store, port);
    if (!server.listening())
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
