#pragma once

#include <QtGlobal>

#include <atomic>
#include <list>
#include <thread>

// A loopback port forward, like `ssh -L` or a local proxy: every connection made to port() is
// joined to a new connection to the target port, and bytes flow both ways until either side
// closes. Runs on threads of its own, so a test's blocking client and a listener on the main
// thread's event loop can talk through it.
class TCPForwarder
{
public:
    explicit TCPForwarder(quint16 targetPort);
    ~TCPForwarder();
    TCPForwarder(const TCPForwarder&) = delete;
    TCPForwarder& operator=(const TCPForwarder&) = delete;

    // 0 when no port could be opened.
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    void acceptLoop();

    quint16 m_targetPort;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::list<std::thread> m_pipes;
};
