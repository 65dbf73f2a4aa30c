#pragma once

#include "agents/http/HTTPRequestParser.h"
#include "agents/http/HTTPResponse.h"
#include "core/UniqueFD.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>

// One accepted connection of the loopback listener: it reads exactly one request, has it
// answered, writes the answer and closes. A connection that does not deliver a whole request in
// time, sends more than the size limit first, or goes away early is closed without an answer; a
// head with too many header lines is answered 431 at once.
//
// It works on the descriptor itself rather than through QTcpSocket, which tears the socket down
// as soon as the peer finishes sending: a client that half-closes after its request must still
// get the answer.
class HTTPConnection : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<QCoro::Task<HTTPResponse>(HTTPRequest)>;

    static constexpr qsizetype maximumRequestSize = 4'000'000;
    static constexpr qsizetype readChunkSize = 65536;

    // Takes ownership of the connected, non-blocking descriptor. `requestTimeout` bounds both the
    // wait for a whole request and the wait for the peer to take a finished answer; the time the
    // answer takes to make (a confirmation, a start) is not bounded here.
    HTTPConnection(UniqueFD socket, Answer answer, std::chrono::milliseconds requestTimeout,
                   QObject* parent = nullptr);

    // Drops the connection at once, without an answer.
    void abort();

    // Waiting on the peer alone: for the rest of its request, or, with the whole answer sent,
    // for the peer to close. Nobody waits on such a connection; dropping it loses no answer.
    [[nodiscard]] bool isWaitingOnPeer() const
    {
        return m_phase == Phase::receiving || (m_phase == Phase::sending && m_output.isEmpty());
    }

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
    QCoro::Task<> answer(HTTPRequest request);
    void send(const HTTPResponse& response);
    void flush();

    UniqueFD m_socket;
    QSocketNotifier m_readable;
    QSocketNotifier m_writable;
    Answer m_answer;
    std::chrono::milliseconds m_requestTimeout;
    HTTPRequestParser m_parser;
    Phase m_phase = Phase::receiving;
    // The answer and how much of it the peer has taken.
    QByteArray m_output;
    qsizetype m_written = 0;
    bool m_peerDone = false;
    QTimer m_deadline;
};
