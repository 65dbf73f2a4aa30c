#pragma once

#include "agents/HttpRequestParser.h"
#include "agents/HttpResponse.h"
#include "core/UniqueFd.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

// One accepted connection of the loopback listener: it reads exactly one request, has it
// answered, writes the answer (whole, or chunk by chunk for a stream) and closes. A connection
// that does not deliver a whole request in time, sends more than the size limit first, or goes
// away early is closed without an answer.
//
// It works on the descriptor itself rather than through QTcpSocket, which tears the socket down
// as soon as the peer finishes sending: a client that half-closes after its request must still
// get the answer.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;

    static constexpr qsizetype maximumRequestSize = 4'000'000;
    static constexpr qsizetype readChunkSize = 65536;

    // Takes ownership of the connected, non-blocking descriptor. `requestTimeout` bounds both the
    // wait for a whole request and the wait for the peer to take a finished answer.
    HttpConnection(UniqueFd socket, Answer answer, std::chrono::milliseconds requestTimeout,
                   QObject* parent = nullptr);
    ~HttpConnection() override;

    // Drops the connection at once, without an answer; a stream being sent is cancelled.
    void abort();

Q_SIGNALS:
    // The connection is over; the owner may delete it.
    void closed();

private:
    enum class Phase
    {
        receiving,
        answering,
        sending,
        closed
    };

    void readAvailable();
    void peerFinishedSending();
    void received(QByteArrayView bytes);
    QCoro::Task<> answer(HttpRequest request);
    void send(const HttpResponse& response);
    void forwardStream();
    void write(const QByteArray& bytes);
    void flush();
    void finishWriting();

    UniqueFd m_socket;
    QSocketNotifier m_readable;
    QSocketNotifier m_writable;
    Answer m_answer;
    std::chrono::milliseconds m_requestTimeout;
    HttpRequestParser m_parser;
    Phase m_phase = Phase::receiving;
    std::shared_ptr<HttpStream> m_stream;
    QByteArray m_output;
    bool m_writingDone = false;
    bool m_peerDone = false;
    QTimer m_deadline;
};
