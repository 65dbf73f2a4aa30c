#include "TCPForwarder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int pollMs = 100;

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Copies both ways until each side has said it is done sending, or the forwarder stops.
void pipeBothWays(int client, int server, const std::atomic<bool>& stopping)
{
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    const int peers[2] = {server, client};
    int open = 2;
    char buffer[16384];
    while (open > 0 && !stopping.load()) {
        if (::poll(fds, 2, pollMs) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::shutdown(peers[i], SHUT_WR);
                fds[i].fd = -1;
                --open;
                continue;
            }
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t written = ::write(peers[i], buffer + sent, n - sent);
                if (written <= 0)
                    break;
                sent += written;
            }
        }
    }
    ::close(client);
    ::close(server);
}

} // namespace

TCPForwarder::TCPForwarder(quint16 targetPort)
    : m_targetPort(targetPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TCPForwarder::~TCPForwarder()
{
    m_stopping = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread& pipe : m_pipes)
        pipe.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void TCPForwarder::acceptLoop()
{
    pollfd listener{m_listener, POLLIN, 0};
    while (!m_stopping.load()) {
        if (::poll(&listener, 1, pollMs) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in target = loopback(m_targetPort);
        if (server < 0
            || ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        m_pipes.emplace_back(pipeBothWays, client, server, std::cref(m_stopping));
    }
}
