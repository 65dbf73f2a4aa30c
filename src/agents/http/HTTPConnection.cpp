#include "agents/http/HTTPConnection.h"

#include <QPointer>
#include <cerrno>
#include <exception>
#include <sys/socket.h>

HTTPConnection::HTTPConnection(UniqueFD socket, Answer answer,
                               std::chrono::milliseconds requestTimeout, QObject* parent)
    : QObject(parent)
    , m_socket(std::move(socket))
    , m_readable(m_socket.get(), QSocketNotifier::Read)
    , m_writable(m_socket.get(), QSocketNotifier::Write)
    , m_answer(std::move(answer))
    , m_requestTimeout(requestTimeout)
{
    m_writable.setEnabled(false);
    connect(&m_readable, &QSocketNotifier::activated, this, &HTTPConnection::readAvailable);
    connect(&m_writable, &QSocketNotifier::activated, this, &HTTPConnection::flush);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HTTPConnection::abort);
    m_deadline.start(m_requestTimeout);
}

HTTPConnection::~HTTPConnection()
{
    if (m_stream)
        m_stream->cancel();
}

void HTTPConnection::abort()
{
    if (m_phase == Phase::closed)
        return;
    m_phase = Phase::closed;
    m_deadline.stop();
    m_readable.setEnabled(false);
    m_writable.setEnabled(false);
    if (m_stream) {
        disconnect(m_stream.get(), nullptr, this, nullptr);
        m_stream->cancel();
    }
    m_socket.reset();
    Q_EMIT closed();
}

void HTTPConnection::readAvailable()
{
    char buffer[readChunkSize];
    const ssize_t count = ::recv(m_socket.get(), buffer, sizeof buffer, 0);
    if (count > 0) {
        received(QByteArrayView(buffer, count));
    } else if (count == 0) {
        peerFinishedSending();
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        abort();
    }
}

void HTTPConnection::peerFinishedSending()
{
    m_peerDone = true;
    m_readable.setEnabled(false);
    // Before a whole request, nothing can be answered; during a stream the client has left; once
    // our answer is out, the exchange is over. While the answer is being made or written, a client
    // that only half-closed still waits for it.
    if (m_phase == Phase::receiving || m_stream || (m_writingDone && m_output.isEmpty()))
        abort();
}

void HTTPConnection::received(QByteArrayView bytes)
{
    if (m_phase != Phase::receiving)
        return; // one request per connection: the rest is read only to notice the peer closing
    switch (m_parser.append(bytes)) {
    case HTTPRequestParser::State::complete:
        m_phase = Phase::answering;
        m_deadline.stop();
        answer(m_parser.request());
        break;
    case HTTPRequestParser::State::malformed:
        m_phase = Phase::answering;
        send(HTTPResponse::invalidRequest(400, QStringLiteral("Malformed request line")));
        break;
    case HTTPRequestParser::State::incomplete:
        if (m_parser.bufferedSize() > maximumRequestSize)
            abort();
        break;
    }
}

QCoro::Task<> HTTPConnection::answer(HTTPRequest request)
{
    const QPointer<HTTPConnection> self(this);
    std::optional<HTTPResponse> response;
    try {
        response = co_await m_answer(std::move(request));
    } catch (const std::exception& failure) {
        response = HTTPResponse::internalError(500, QString::fromUtf8(failure.what()));
    }
    if (!self || self->m_phase == Phase::closed) {
        // Nobody is left to read it; a producer of a stream learns that it can stop.
        if (response->streamSource())
            response->streamSource()->cancel();
        co_return;
    }
    self->send(*response);
}

void HTTPConnection::send(const HTTPResponse& response)
{
    m_phase = Phase::sending;
    write(response.head());
    if (response.kind() != HTTPResponse::Kind::stream || !response.streamSource()) {
        write(response.body());
        finishWriting();
        return;
    }
    if (m_peerDone) {
        response.streamSource()->cancel();
        abort();
        return;
    }
    m_stream = response.streamSource();
    connect(m_stream.get(), &HTTPStream::chunksAvailable, this, &HTTPConnection::forwardStream);
    connect(m_stream.get(), &HTTPStream::finished, this, &HTTPConnection::forwardStream);
    connect(m_stream.get(), &HTTPStream::cancelled, this, &HTTPConnection::abort);
    forwardStream();
}

void HTTPConnection::forwardStream()
{
    if (m_phase != Phase::sending || !m_stream)
        return;
    write(m_stream->takeAvailable());
    if (m_phase == Phase::sending && m_stream && m_stream->isFinished()) {
        disconnect(m_stream.get(), nullptr, this, nullptr);
        m_stream.reset();
        finishWriting();
    }
}

void HTTPConnection::write(const QByteArray& bytes)
{
    m_output.append(bytes);
    flush();
}

void HTTPConnection::flush()
{
    while (!m_output.isEmpty()) {
        const ssize_t count = ::send(m_socket.get(), m_output.constData(),
                                     static_cast<size_t>(m_output.size()), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writable.setEnabled(true);
            return;
        }
        if (count <= 0) {
            abort(); // the peer is gone
            return;
        }
        m_output.remove(0, count);
    }
    m_writable.setEnabled(false);
    if (!m_writingDone)
        return;
    if (m_peerDone) {
        abort();
        return;
    }
    // Send our FIN and wait for the peer's, reading what it still sends: closing a socket with
    // unread bytes makes the kernel answer with a reset, which can destroy the response before
    // the client has read it. The deadline ends the wait for a peer that never closes.
    ::shutdown(m_socket.get(), SHUT_WR);
}

void HTTPConnection::finishWriting()
{
    m_writingDone = true;
    m_deadline.start(m_requestTimeout);
    flush();
}
