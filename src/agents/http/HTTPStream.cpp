#include "agents/http/HTTPStream.h"

void HTTPStream::write(const QByteArray& chunk)
{
    if (m_finished || m_cancelled || chunk.isEmpty())
        return;
    m_pending.append(chunk);
    Q_EMIT chunksAvailable();
}

void HTTPStream::finish()
{
    if (m_finished || m_cancelled)
        return;
    m_finished = true;
    Q_EMIT finished();
}

QByteArray HTTPStream::takeAvailable()
{
    return std::exchange(m_pending, QByteArray());
}

void HTTPStream::cancel()
{
    if (m_finished || m_cancelled)
        return;
    m_cancelled = true;
    m_pending.clear();
    Q_EMIT cancelled();
}
