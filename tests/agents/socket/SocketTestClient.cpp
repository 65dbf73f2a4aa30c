#include "SocketTestClient.h"

#include "TestEnvironment.h"
#include "agents/socket/UnixSocket.h"

#include <QFile>
#include <sys/socket.h>
#include <sys/stat.h>

MCPSocketServer::SessionFactory EchoSessions::factory()
{
    return [this](std::unique_ptr<SocketTransport> transport) {
        SocketTransport* raw = transport.get();
        QObject::connect(raw, &SocketTransport::messageReceived, raw,
                         [raw](const QByteArray& message) { raw->send(message); });
        m_transports.push_back(std::move(transport));
    };
}

QByteArray echoThrough(const QString& path, const QByteArray& line)
{
    auto socket = UnixSocket::connectTo(QFile::encodeName(path), UnixSocket::Blocking::yes);
    if (!socket)
        return {};
    const QByteArray request = line + '\n';
    if (::send(socket->get(), request.constData(), static_cast<std::size_t>(request.size()),
               MSG_NOSIGNAL)
        != request.size())
        return {};
    QByteArray answer;
    waitUntil(
        [&] {
            char buffer[4096];
            const ssize_t count = ::recv(socket->get(), buffer, sizeof(buffer), MSG_DONTWAIT);
            if (count > 0)
                answer.append(buffer, count);
            return answer.endsWith('\n') || count == 0;
        },
        10000);
    return answer.endsWith('\n') ? answer.chopped(1) : QByteArray();
}

quint64 inodeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

int modeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0
               ? static_cast<int>(info.st_mode & 07777)
               : -1;
}
