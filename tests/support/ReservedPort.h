#pragma once

#include "core/UniqueFD.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// A loopback port bound here and never listened on, for as long as this object lives: nothing
// answers on it, and no other socket can take it meanwhile, unlike a port found free and let go.
// Without SO_REUSEADDR, no other socket can bind it while this one holds it.
class ReservedPort
{
public:
    ReservedPort()
        : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (!m_socket
            || ::bind(m_socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address)
                   != 0
            || ::getsockname(m_socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    // 0 when no port could be bound.
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    UniqueFD m_socket;
    quint16 m_port = 0;
};
