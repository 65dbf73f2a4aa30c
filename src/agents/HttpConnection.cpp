#include "agents/HttpConnection.h"

#include <QPointer>
#include <QTcpSocket>

#include <exception>

#include <sys/socket.h>

HttpConnection::HttpConnection(QTcpSocket* socket, Answer answer,
                               std::chrono::milliseconds requestTimeout, QObject* parent)
    : QObject(parent), m_socket(socket), m_answer(std::move(answer)), m_requestTimeout(requestTimeout)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(readChunkSize);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::abort);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpConnection::abort);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::closeWhenFlushed);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::abort);
    m_deadline.start(m_requestTimeout);
    // Bytes may already be waiting; read them once the owner has connected to closed().
    QMetaObject::invokeMethod(this, &HttpConnection::readAvailable, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection()
{
    if (m_stream)
        m_stream->cancel();
}

void HttpConnection::abort()
{
    if (m_phase == Phase::closed)
        return;
    m_phase = Phase::closed;
    m_deadline.stop();
    if (m_stream) {
        disconnect(m_stream.get(), nullptr, this, nullptr);
        m_stream->cancel();
    }
    m_socket->abort();
    Q_EMIT closed();
}

void HttpConnection::readAvailable()
{
    if (m_phase != Phase::receiving) {
        // One request per connection: whatever else the peer sends is read only to notice when
        // it closes, then dropped.
        m_socket->skip(m_socket->bytesAvailable());
        return;
    }
    while (m_socket->bytesAvailable() > 0) {
        switch (m_parser.append(m_socket->read(readChunkSize))) {
        case HttpRequestParser::State::complete:
            m_phase = Phase::answering;
            m_deadline.stop();
            m_socket->skip(m_socket->bytesAvailable());
            answer(m_parser.request());
            return;
        case HttpRequestParser::State::malformed:
            m_phase = Phase::answering;
            send(HttpResponse::invalidRequest(400, QStringLiteral("Malformed request line")));
            return;
        case HttpRequestParser::State::incomplete:
            if (m_parser.bufferedSize() > maximumRequestSize) {
                abort();
                return;
            }
            break;
        }
    }
}

QCoro::Task<> HttpConnection::answer(HttpRequest request)
{
    const QPointer<HttpConnection> self(this);
    std::optional<HttpResponse> response;
    try {
        response = co_await m_answer(std::move(request));
    } catch (const std::exception& failure) {
        response = HttpResponse::internalError(500, QString::fromUtf8(failure.what()));
    }
    if (!self || self->m_phase == Phase::closed) {
        // Nobody is left to read it; a producer of a stream learns that it can stop.
        if (response->streamSource())
            response->streamSource()->cancel();
        co_return;
    }
    self->send(*response);
}

void HttpConnection::send(const HttpResponse& response)
{
    m_phase = Phase::sending;
    m_socket->write(response.head());
    if (response.kind() != HttpResponse::Kind::stream || !response.streamSource()) {
        m_socket->write(response.body());
        finishWriting();
        return;
    }
    m_stream = response.streamSource();
    connect(m_stream.get(), &HttpStream::chunksAvailable, this, &HttpConnection::forwardStream);
    connect(m_stream.get(), &HttpStream::finished, this, &HttpConnection::forwardStream);
    connect(m_stream.get(), &HttpStream::cancelled, this, &HttpConnection::abort);
    forwardStream();
}

void HttpConnection::forwardStream()
{
    if (m_phase != Phase::sending || !m_stream)
        return;
    const QByteArray chunk = m_stream->takeAvailable();
    if (!chunk.isEmpty())
        m_socket->write(chunk);
    if (m_stream->isFinished()) {
        disconnect(m_stream.get(), nullptr, this, nullptr);
        m_stream.reset();
        finishWriting();
    }
}

void HttpConnection::finishWriting()
{
    m_writingDone = true;
    m_deadline.start(m_requestTimeout);
    closeWhenFlushed();
}

void HttpConnection::closeWhenFlushed()
{
    if (m_phase != Phase::sending || !m_writingDone || m_socket->bytesToWrite() > 0)
        return;
    // Send our FIN and wait for the peer's, reading what it still sends: closing a socket with
    // unread bytes makes the kernel answer with a reset, which can destroy the response before
    // the client has read it. The deadline ends the wait for a peer that never closes.
    ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
}
