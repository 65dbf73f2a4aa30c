#include "agents/socket/Relay.h"

#include "agents/socket/ApplicationLauncher.h"
#include "agents/socket/UnixSocket.h"
#include "core/Paths.h"
#include "core/PosixIO.h"
#include "core/UniqueFD.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr auto retryWindow = 20s;
constexpr auto retryInterval = 200ms;
constexpr std::size_t copyChunk = 65536;
constexpr char unreachable[] = "Orvane Deploy non risponde: aprila e riprova.";

// Copies bytes as they come until the source ends or either side fails.
void copyAll(int from, int to)
{
    std::array<char, copyChunk> buffer;
    for (;;) {
        const ssize_t count = PosixIO::readSome(from, buffer.data(), buffer.size());
        if (count <= 0 || !PosixIO::writeAll(to, buffer.data(), static_cast<std::size_t>(count)))
            return;
    }
}

QByteArray readFirstLine()
{
    QByteArray line;
    char byte = 0;
    for (;;) {
        const ssize_t count = PosixIO::readSome(STDIN_FILENO, &byte, 1);
        if (count <= 0 || byte == '\n')
            return line;
        line.append(byte);
    }
}

// Answers the client's first request, so that the client shows why nothing works.
[[noreturn]] void failUnreachable()
{
    const QJsonDocument request = QJsonDocument::fromJson(readFirstLine());
    if (request.isObject() && request.object().contains(QLatin1String("id"))) {
        // The id keeps its JSON type and value; an array of one is the way to encode a lone value.
        const QByteArray array =
            QJsonDocument(QJsonArray{request.object().value(QLatin1String("id"))})
                .toJson(QJsonDocument::Compact);
        const QByteArray response = "{\"jsonrpc\":\"2.0\",\"id\":" + array.mid(1, array.size() - 2)
                                    + ",\"error\":{\"code\":-32000,\"message\":\"" + unreachable
                                    + "\"}}\n";
        // Nothing is left to tell anyone when these writes fail.
        static_cast<void>(PosixIO::writeAll(STDOUT_FILENO, response));
    }
    const QByteArray text = QByteArray(unreachable) + '\n';
    static_cast<void>(PosixIO::writeAll(STDERR_FILENO, text));
    ::_exit(1);
}

std::expected<UniqueFD, int> connectWithRetries(const QByteArray& path)
{
    auto socket = UnixSocket::connectTo(path, UnixSocket::Blocking::yes);
    if (socket)
        return socket;
    ApplicationLauncher::startInBackground();
    const auto deadline = std::chrono::steady_clock::now() + retryWindow;
    while (!socket && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(retryInterval);
        socket = UnixSocket::connectTo(path, UnixSocket::Blocking::yes);
    }
    return socket;
}

} // namespace

bool relayRequested(int argc, const char* const argv[])
{
    if (argc >= 1 && argv[0]) {
        const char* slash = std::strrchr(argv[0], '/');
        if (std::strcmp(slash ? slash + 1 : argv[0], "orvane-mcp") == 0)
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--mcp-relay") == 0)
            return true;
    }
    return false;
}

void runRelay()
{
    // A closed socket or pipe must fail a write, not end the process before it can answer.
    ::signal(SIGPIPE, SIG_IGN);
    auto socket = connectWithRetries(QFile::encodeName(Paths::socketPath()));
    if (!socket)
        failUnreachable();

    const int fd = socket->get();
    std::thread([fd] {
        copyAll(STDIN_FILENO, fd);
        // The application sees the end of the requests and still sends what it owes.
        ::shutdown(fd, SHUT_WR);
    }).detach();
    copyAll(fd, STDOUT_FILENO);
    // The other thread may still be blocked on standard input: leave without waiting for it.
    ::_exit(0);
}
