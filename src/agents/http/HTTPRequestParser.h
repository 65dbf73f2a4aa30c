#pragma once

#include "agents/http/HTTPRequest.h"

#include <QByteArray>
#include <QByteArrayView>

// Collects the bytes of one connection until they hold a whole request: the head up to the first
// CR LF CR LF, then exactly Content-Length bytes of body. Bytes after the body are ignored.
// Work per byte stays constant however the request is split into packets, so a peer sending one
// byte at a time cannot make the scan quadratic.
class HTTPRequestParser
{
public:
    enum class State
    {
        incomplete,
        complete,
        // The head is complete but its request line has fewer than two words; no further bytes
        // can change that.
        malformed,
    };

    State append(QByteArrayView bytes);
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] qsizetype bufferedSize() const { return m_buffer.size(); }
    // The parsed request; meaningful once the state is complete.
    [[nodiscard]] const HTTPRequest& request() const { return m_request; }

private:
    void parseHead(qsizetype headLength);
    void takeBodyIfComplete();

    QByteArray m_buffer;
    qsizetype m_searchFrom = 0;
    qsizetype m_bodyStart = -1;
    qint64 m_contentLength = 0;
    HTTPRequest m_request;
    State m_state = State::incomplete;
};
