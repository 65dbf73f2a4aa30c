#pragma once

#include "agents/http/HTTPRequest.h"

#include <QByteArray>
#include <QByteArrayView>

// Collects the bytes of one connection until they hold a whole request: the head up to the first
// CR LF CR LF, then exactly Content-Length bytes of body. Bytes after the body are ignored.
//
// Every byte is looked at a bounded number of times however the request is split into packets:
// the search for the end of the head resumes where the previous packet left it, each line of the
// head is parsed once, as soon as it is complete, and each header is filed by its folded name.
// So the work done for one packet is bounded by that packet and the lines it completes, and a
// head with more header lines than anyone honest sends is refused as soon as the line count
// passes the limit, without waiting for the rest.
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
        // More than maximumHeaderLines lines follow the request line.
        tooManyHeaderLines,
    };

    // Clients send a dozen header lines, proxies add a few; a few hundred is far beyond any
    // honest request and still cheap to parse.
    static constexpr qsizetype maximumHeaderLines = 256;

    State append(QByteArrayView bytes);
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] qsizetype bufferedSize() const { return m_buffer.size(); }
    // The parsed request; meaningful once the state is complete.
    [[nodiscard]] const HTTPRequest& request() const { return m_request; }
    // Hands the parsed request over and frees the bytes it was read from.
    [[nodiscard]] HTTPRequest takeRequest();

private:
    // Moves the scan over the new bytes, parsing each line it completes; true once the blank
    // line ending the head is found.
    [[nodiscard]] bool readHeadLines();
    void parseRequestLine(QByteArrayView line);
    void parseHeaderLine(QByteArrayView line);
    void takeBodyIfComplete();

    QByteArray m_buffer;
    // Where the search for the next CR LF resumes, and where the line being read began.
    qsizetype m_scanFrom = 0;
    qsizetype m_lineStart = 0;
    // Lines of the head ended so far, the request line included.
    qsizetype m_lineCount = 0;
    // The request line had fewer than two words.
    bool m_malformedRequestLine = false;
    qsizetype m_bodyStart = -1;
    qint64 m_contentLength = 0;
    HTTPRequest m_request;
    State m_state = State::incomplete;
};
