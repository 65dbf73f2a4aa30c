#include "agents/socket/SocketTransport.h"

#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <sys/socket.h>

namespace {

constexpr std::size_t readChunk = 65536;

} // namespace

SocketTransport::SocketTransport(UniqueFD socket, QObject* parent)
    : MCPTransport(parent)
    , m_socket(std::move(socket))
    , m_writable(std::make_unique<QSocketNotifier>(m_socket.get(), QSocketNotifier::Write))
{
    m_writable->setEnabled(false);
    connect(m_writable.get(), &QSocketNotifier::activated, this, &SocketTransport::flush);
    m_reader = std::thread([this] { readLoop(); });
}

SocketTransport::~SocketTransport()
{
    // The reader posts to this object: it must be gone before the object is.
    m_open = false;
    m_writable.reset();
    stopReader();
}

void SocketTransport::readLoop()
{
    const int fd = m_socket.get();
    QByteArray buffer;
    std::array<char, readChunk> chunk;
    for (;;) {
        const ssize_t count = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        // Only the new bytes can hold the next line feed: a long message is never rescanned.
        qsizetype searchFrom = buffer.size();
        buffer.append(chunk.data(), count);
        QList<QByteArray> messages;
        qsizetype start = 0;
        for (qsizetype end = buffer.indexOf('\n', searchFrom); end >= 0;
             end = buffer.indexOf('\n', searchFrom)) {
            if (end > start)
                messages.append(buffer.mid(start, end - start));
            start = end + 1;
            searchFrom = start;
        }
        buffer.remove(0, start);
        if (!messages.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, messages] { deliver(messages); }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        this, [this] { peerEnded(); }, Qt::QueuedConnection);
}

void SocketTransport::deliver(const QList<QByteArray>& messages)
{
    const QPointer<SocketTransport> alive(this);
    for (const QByteArray& message : messages) {
        if (!alive || !m_open)
            return;
        Q_EMIT messageReceived(message);
    }
}

void SocketTransport::peerEnded()
{
    if (!m_open)
        return;
    m_inputEnded = true;
    closeWhenDone();
}

void SocketTransport::setAnswersOwed(int count)
{
    m_answersOwed = count;
    if (m_open && m_inputEnded)
        closeWhenDone();
}

void SocketTransport::closeWhenDone()
{
    // A peer that only stopped sending may still be reading: what is owed or queued goes first. A
    // peer that is gone altogether fails the next write, which closes the transport.
    if (m_answersOwed > 0)
        return;
    if (m_pendingOffset < m_pending.size())
        m_closeWhenFlushed = true;
    else
        close();
}

void SocketTransport::send(const QByteArray& message)
{
    if (!m_open)
        return;
    m_pending.append(message);
    m_pending.append('\n');
    if (!m_writable->isEnabled())
        flush();
}

void SocketTransport::flush()
{
    while (m_pendingOffset < m_pending.size()) {
        const ssize_t written = ::send(m_socket.get(), m_pending.constData() + m_pendingOffset,
                                       static_cast<std::size_t>(m_pending.size() - m_pendingOffset),
                                       MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written > 0) {
            m_pendingOffset += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (m_pendingOffset > m_pending.size() / 2) {
                m_pending.remove(0, m_pendingOffset);
                m_pendingOffset = 0;
            }
            m_writable->setEnabled(true);
            return;
        }
        close();
        return;
    }
    m_pending.clear();
    m_pendingOffset = 0;
    m_writable->setEnabled(false);
    if (m_closeWhenFlushed)
        close();
}

void SocketTransport::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_writable.reset();
    stopReader();
    m_socket.reset();
    m_pending.clear();
    m_pendingOffset = 0;
    Q_EMIT closed();
}

void SocketTransport::stopReader()
{
    if (!m_reader.joinable())
        return;
    // Wakes the reader's blocking recv with an end of file.
    ::shutdown(m_socket.get(), SHUT_RDWR);
    m_reader.join();
}
