#include "HTTPTestClient.h"

#include <QTcpServer>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

HTTPReply parseHTTPReply(const QByteArray& raw)
{
    HTTPReply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    const QList<QByteArray> lines = raw.first(end).split('\n');
    reply.statusLine = lines.first().trimmed();
    const QList<QByteArray> words = reply.statusLine.split(' ');
    reply.status = words.size() > 1 ? words.at(1).toInt() : 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            reply.headers.set(QString::fromUtf8(line.first(colon)),
                              QString::fromUtf8(line.sliced(colon + 1).trimmed()));
    }
    reply.body = raw.sliced(end + 4);
    return reply;
}

QByteArray exchangeBlocking(quint16 port, const QList<QByteArray>& parts,
                            std::chrono::milliseconds pause)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    const timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray received;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0 && pause.count() > 0)
                QThread::msleep(static_cast<unsigned long>(pause.count()));
            qsizetype sent = 0;
            const QByteArray& part = parts.at(i);
            while (sent < part.size()) {
                const ssize_t n = ::send(fd, part.constData() + sent,
                                         static_cast<size_t>(part.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            if (sent < part.size())
                break;
        }
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received.append(buffer, n);
        }
    }
    ::close(fd);
    return received;
}

QByteArray buildRequest(const QByteArray& method, const QByteArray& target,
                        const QByteArray& headerLines, const QByteArray& body)
{
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headerLines;
    if (!body.isEmpty())
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

HTTPReply httpExchange(quint16 port, const QByteArray& request)
{
    return parseHTTPReply(
        runOffMainThread([port, request] { return exchangeBlocking(port, {request}); }));
}

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
