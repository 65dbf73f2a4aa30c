#pragma once

#include "agents/mcp/MCPTransport.h"
#include "core/UniqueFD.h"

#include <QByteArray>
#include <memory>
#include <thread>

class QSocketNotifier;

// One agent connection on the local socket: a message is one line of JSON ended by a line feed,
// both ways. A reader thread hands complete messages to the main thread, one batch per read and in
// order; empty lines are skipped, and bytes left without a line feed when the peer ends are
// dropped. Sending never blocks: what the peer does not take at once waits in a buffer that a
// notifier drains, so a slow reader cannot stall the main thread. A peer that stops sending (end
// of file) still gets every answer owed to it before the transport closes.
//
// Reading starts at construction and messages arrive from the event loop, so whoever receives the
// transport connects to messageReceived() before returning to it.
class SocketTransport : public MCPTransport
{
    Q_OBJECT

public:
    // Takes a connected stream socket.
    explicit SocketTransport(UniqueFD socket, QObject* parent = nullptr);
    ~SocketTransport() override;

    [[nodiscard]] bool isOpen() const override { return m_open; }
    // Sends one message followed by a line feed. A failed write closes the transport; after
    // closing this does nothing.
    void send(const QByteArray& message) override;
    // Shuts the connection down both ways and closes it; closed() follows once, if it was open.
    // Destroying an open transport closes it without the signal.
    void close() override;
    // After the peer's end of input the transport closes itself once nothing is owed and every
    // byte sent has been written.
    void setAnswersOwed(int count) override;

private:
    void readLoop();
    void deliver(const QList<QByteArray>& messages);
    void peerEnded();
    void closeWhenDone();
    void flush();
    void stopReader();

    UniqueFD m_socket;
    std::thread m_reader;
    std::unique_ptr<QSocketNotifier> m_writable;
    QByteArray m_pending;
    qsizetype m_pendingOffset = 0;
    bool m_open = true;
    bool m_inputEnded = false;
    int m_answersOwed = 0;
    bool m_closeWhenFlushed = false;
};
