#pragma once

#include <QByteArray>
#include <QObject>

// The body of a streamed response (server-sent events), produced over time. The producer writes
// chunks and finally calls finish(); the listener takes the chunks as they become available and
// calls cancel() when the client goes away first, so the producer can stop.
//
// Chunks written before the listener starts reading are kept, so a producer may write its first
// event before handing the response over. Shared through std::shared_ptr; never give it a parent.
class HTTPStream : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Producer side. Both do nothing once the stream is finished or cancelled.
    void write(const QByteArray& chunk);
    void finish();

    // Listener side.
    [[nodiscard]] QByteArray takeAvailable();
    void cancel();

    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void chunksAvailable();
    void finished();
    void cancelled();

private:
    QByteArray m_pending;
    bool m_finished = false;
    bool m_cancelled = false;
};
