#pragma once

#include "agents/socket/SocketServerError.h"
#include "agents/socket/SocketTransport.h"
#include "core/UniqueFD.h"

#include <QObject>
#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <thread>

// The application's listener on the local agent socket (Paths::socketPath()). Each accepted
// connection of this same user becomes a SocketTransport handed to makeSession on the main thread;
// a peer of any other user is closed at once. The socket lives in a folder only this user can
// enter and is itself 0600, so no other user can reach it at any moment.
//
// Created, started and stopped on the main thread; accepting runs on a thread of its own.
class MCPSocketServer : public QObject
{
    Q_OBJECT

public:
    enum class StartOutcome
    {
        listening,
        anotherInstance, // a running copy of the application answers on the socket: left alone
    };
    // Receives the ownership of each new connection.
    using SessionFactory = std::function<void(std::unique_ptr<SocketTransport>)>;

    explicit MCPSocketServer(SessionFactory makeSession, QObject* parent = nullptr);
    ~MCPSocketServer() override;

    [[nodiscard]] std::expected<StartOutcome, SocketServerError> start();
    // Closes the listener, ends the accepting thread and removes the socket file. Open connections
    // are not touched.
    void stop();

    [[nodiscard]] bool isListening() const { return static_cast<bool>(m_listener); }
    // The socket being served; empty while not listening.
    [[nodiscard]] QString socketPath() const { return m_path; }

private:
    void acceptLoop(int listener);
    void handOver(UniqueFD connection);

    SessionFactory m_makeSession;
    UniqueFD m_listener;
    std::thread m_acceptor;
    QString m_path;
    // The socket file this server made, so that stop() never removes another one put in its place.
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
