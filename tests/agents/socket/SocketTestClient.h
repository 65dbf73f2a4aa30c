#pragma once

#include "agents/socket/MCPSocketServer.h"
#include "agents/socket/SocketTransport.h"
#include "core/UniqueFD.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// Sessions of a server under test: every transport handed over is kept and echoes each message.
class EchoSessions
{
public:
    [[nodiscard]] MCPSocketServer::SessionFactory factory();
    [[nodiscard]] std::size_t count() const { return m_transports.size(); }

private:
    std::vector<std::unique_ptr<SocketTransport>> m_transports;
};

// Connects to the socket at path, sends one line and waits (spinning the event loop, which the
// server needs) for one line back; empty when anything fails.
[[nodiscard]] QByteArray echoThrough(const QString& path, const QByteArray& line);

// Inode of the file at path, 0 when there is none.
[[nodiscard]] quint64 inodeOf(const QString& path);
// Permission bits of the file at path, -1 when there is none.
[[nodiscard]] int modeOf(const QString& path);
