#include "agents/HttpStream.h"

void HttpStream::write(const QByteArray& chunk)
{
    if (m_finished || m_cancelled || chunk.isEmpty())
        return;
    m_pending.append(chunk);
    Q_EMIT chunksAvailable();
}

void HttpStream::finish()
{
    if (m_finished || m_cancelled)
        return;
    m_finished = true;
    Q_EMIT finished();
}

QByteArray HttpStream::takeAvailable()
{
    return std::exchange(m_pending, QByteArray());
}

void HttpStream::cancel()
{
    if (m_finished || m_cancelled)
        return;
    m_cancelled = true;
    m_pending.clear();
    Q_EMIT cancelled();
}
