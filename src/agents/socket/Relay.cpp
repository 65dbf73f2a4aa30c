#include "agents/socket/Relay.h"

#include "agents/socket/ApplicationLauncher.h"
#include "agents/socket/UnixSocket.h"
#include "core/InstanceLock.h"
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
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr auto retryWindow = 20s;
constexpr auto retryInterval = 200ms;
constexpr std::size_t copyChunk = 65536;
// An initialize request is a few hundred bytes.
constexpr qsizetype firstLineLimit = 1024 * 1024;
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

// Copies the socket to standard output until the socket ends, either side fails, or the client
// hangs up its end of standard output: a relay never outlives its client, even while the
// application still owes answers.
void copyToClient(int socket)
{
    std::array<char, copyChunk> buffer;
    pollfd watched[] = {{socket, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents & (POLLERR | POLLHUP | POLLNVAL))
            return;
        if (watched[0].revents == 0)
            continue;
        const ssize_t count = PosixIO::readSome(socket, buffer.data(), buffer.size());
        if (count <= 0
            || !PosixIO::writeAll(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(count)))
            return;
    }
}

// Waits for the given time, or less when the client hangs up; true when it has.
bool clientLeftWithin(std::chrono::milliseconds wait)
{
    pollfd output = {STDOUT_FILENO, 0, 0};
    const int ready = ::poll(&output, 1, static_cast<int>(wait.count()));
    return ready > 0 && (output.revents & (POLLERR | POLLHUP | POLLNVAL));
}

// The client's first line, without its line feed; a line longer than any request the relay needs
// to answer is not read to its end (and answers as no request).
QByteArray readFirstLine()
{
    QByteArray line;
    char byte = 0;
    while (line.size() <= firstLineLimit) {
        const ssize_t count = PosixIO::readSome(STDIN_FILENO, &byte, 1);
        if (count <= 0 || byte == '\n')
            return line;
        line.append(byte);
    }
    return {};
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

// Connects to the application, starting it only when no copy holds the data folder's lock: a
// copy that holds it but does not answer yet may be starting, and a second one would only be
// turned away. Either way the socket gets the whole retry window to answer.
std::expected<UniqueFD, int> connectWithRetries(const QByteArray& path)
{
    auto socket = UnixSocket::connectTo(path, UnixSocket::Blocking::yes);
    bool started = false;
    auto deadline = std::chrono::steady_clock::now() + retryWindow;
    while (!socket) {
        if (!started && !InstanceLock::isHeld()) {
            ApplicationLauncher::startInBackground();
            started = true;
            deadline = std::chrono::steady_clock::now() + retryWindow;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return socket;
        if (clientLeftWithin(retryInterval))
            ::_exit(1);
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
    copyToClient(fd);
    // The other thread may still be blocked on standard input: leave without waiting for it.
    ::_exit(0);
}
