// Figures of the agents' loopback HTTP listener: sequential round trips of small requests (each on
// a connection of its own, as clients use it), the same with 200 idle connections held open, and
// the request parser fed a 1 MB body in 64 KB packets.
#include "agents/http/HTTPRequestParser.h"
#include "agents/http/MCPHTTPServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString token =
    QStringLiteral("4f2a9c0d1e8b7a6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c");

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool roundTrip(quint16 port, const QByteArray& request)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return false;
    bool ok = ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL)
              == request.size();
    QByteArray received;
    char buffer[4096];
    for (ssize_t n; ok && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, n);
    ::close(fd);
    return ok && received.startsWith("HTTP/1.1 200");
}

// Requests per second of `count` sequential round trips from a client thread.
double measureRoundTrips(quint16 port, int count)
{
    const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const QByteArray request =
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toUtf8()
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
    QEventLoop loop;
    int failures = 0;
    QElapsedTimer timer;
    timer.start();
    std::thread client([&] {
        for (int i = 0; i < count; ++i)
            failures += roundTrip(port, request) ? 0 : 1;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    client.join();
    if (failures > 0)
        std::fprintf(stderr, "%d failed round trips\n", failures);
    return count / (timer.nsecsElapsed() / 1e9);
}

double measureParser()
{
    const QByteArray body(1024 * 1024, 'x');
    const QByteArray raw = "POST /mcp HTTP/1.1\r\nContent-Length: "
                           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    constexpr int rounds = 200;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r) {
        HTTPRequestParser parser;
        for (qsizetype offset = 0; offset < raw.size(); offset += 65536)
            parser.append(QByteArrayView(raw).sliced(
                offset, std::min<qsizetype>(65536, raw.size() - offset)));
        if (parser.state() != HTTPRequestParser::State::complete)
            std::fprintf(stderr, "parser did not complete\n");
    }
    return rounds * raw.size() / (timer.nsecsElapsed() / 1e9) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    MCPHTTPServer server(
        0, []() -> QCoro::Task<QString> { co_return QString(token); },
        [](HTTPRequest request) -> QCoro::Task<HTTPResponse> {
            co_return HTTPResponse::data(std::move(request.body));
        });
    const auto port = server.start();
    if (!port) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(port.error()));
        return 1;
    }
    std::printf("round trips: %.0f requests/s\n", measureRoundTrips(*port, 3000));

    std::vector<int> idle;
    for (int i = 0; i < 200; ++i)
        idle.push_back(connectTo(*port));
    std::printf("round trips with 200 idle connections: %.0f requests/s\n",
                measureRoundTrips(*port, 3000));
    for (const int fd : idle)
        ::close(fd);

    std::printf("request parsing, 1 MB body in 64 KB packets: %.0f MB/s\n", measureParser());
    return 0;
}
