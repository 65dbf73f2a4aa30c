#pragma once

#include <QByteArray>
#include <QObject>

// Carries whole JSON-RPC messages between a session and one client. Framing (a line per message
// on a socket, HTTP bodies and event streams) is the transport's own matter: a session sees only
// complete messages. After closed() no message is received and send() does nothing.
class MCPTransport : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~MCPTransport() override = default;

    [[nodiscard]] virtual bool isOpen() const = 0;
    // Sends one message (compact JSON, no line feed). A failure to deliver closes the transport.
    virtual void send(const QByteArray& message) = 0;
    // Ends the connection; closed() follows once, if the transport was open.
    virtual void close() = 0;
    // How many requests the session is still answering. A transport whose client can stop
    // sending and still read (a socket the relay half-closes at the end of its input) stays open
    // until those answers are out; for the others nothing depends on it.
    virtual void setAnswersOwed(int /*count*/) {}

Q_SIGNALS:
    void messageReceived(const QByteArray& message);
    void closed();
};
