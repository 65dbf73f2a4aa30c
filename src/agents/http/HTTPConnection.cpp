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

void HTTPConnection::abort()
{
    if (m_phase == Phase::closed)
        return;
    m_phase = Phase::closed;
    m_deadline.stop();
    m_readable.setEnabled(false);
    m_writable.setEnabled(false);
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
    // Before a whole request, nothing can be answered; once our answer is out, the exchange is
    // over. While the answer is being made or written, a client that only half-closed still
    // waits for it.
    if (isWaitingOnPeer())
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
        answer(m_parser.takeRequest());
        break;
    case HTTPRequestParser::State::malformed:
        send(HTTPResponse::invalidRequest(400, QStringLiteral("Malformed request line")));
        break;
    case HTTPRequestParser::State::tooManyHeaderLines:
        send(HTTPResponse::invalidRequest(431, QStringLiteral("More than %1 header lines")
                                                   .arg(HTTPRequestParser::maximumHeaderLines)));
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
    if (self && self->m_phase != Phase::closed)
        self->send(*response);
}

void HTTPConnection::send(const HTTPResponse& response)
{
    m_phase = Phase::sending;
    // What the request left unread is of no more use; the parser lets its bytes go.
    m_parser = HTTPRequestParser();
    m_output = response.head() + response.body();
    m_written = 0;
    m_deadline.start(m_requestTimeout);
    flush();
}

void HTTPConnection::flush()
{
    while (m_written < m_output.size()) {
        const ssize_t count =
            ::send(m_socket.get(), m_output.constData() + m_written,
                   static_cast<size_t>(m_output.size() - m_written), MSG_NOSIGNAL);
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
        m_written += count;
    }
    m_output = QByteArray();
    m_written = 0;
    m_writable.setEnabled(false);
    if (m_peerDone) {
        abort();
        return;
    }
    // Send our FIN and wait for the peer's, reading what it still sends: closing a socket with
    // unread bytes makes the kernel answer with a reset, which can destroy the response before
    // the client has read it. The deadline ends the wait for a peer that never closes.
    ::shutdown(m_socket.get(), SHUT_WR);
}
