#include "agents/http/HTTPRequestParser.h"

namespace {

const QByteArray lineEnd = QByteArrayLiteral("\r\n");

QByteArrayView trimSpacesAndTabs(QByteArrayView text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

} // namespace

// The head is decoded line by line rather than as a whole: CR, LF, colons, spaces and tabs are
// single bytes that no UTF-8 sequence contains, so splitting and trimming the bytes first gives
// the same text as decoding first, invalid sequences replaced alike.

HTTPRequestParser::State HTTPRequestParser::append(QByteArrayView bytes)
{
    if (m_state != State::incomplete)
        return m_state;
    m_buffer.append(bytes);
    if (m_bodyStart < 0) {
        if (!readHeadLines())
            return m_state;
        if (m_malformedRequestLine) {
            m_state = State::malformed;
            return m_state;
        }
        bool isNumber = false;
        const qint64 length = m_request.headers.value(QStringLiteral("Content-Length"))
                                  .value_or(QString())
                                  .toLongLong(&isNumber, 10);
        m_contentLength = isNumber ? std::max<qint64>(0, length) : 0;
    }
    takeBodyIfComplete();
    return m_state;
}

HTTPRequest HTTPRequestParser::takeRequest()
{
    m_buffer = QByteArray();
    return std::exchange(m_request, HTTPRequest());
}

bool HTTPRequestParser::readHeadLines()
{
    // The first CR LF CR LF is a line end that ends an empty line other than the first one. Line
    // ends cannot overlap, so stepping from one to the next finds it exactly.
    for (;;) {
        const qsizetype found = m_buffer.indexOf(lineEnd, m_scanFrom);
        if (found < 0) {
            // A CR at the very end may be the start of the next packet's line end.
            m_scanFrom = std::max(m_lineStart, m_buffer.size() - (lineEnd.size() - 1));
            return false;
        }
        const QByteArrayView line =
            QByteArrayView(m_buffer).sliced(m_lineStart, found - m_lineStart);
        m_scanFrom = m_lineStart = found + lineEnd.size();
        if (line.isEmpty() && found > 0) {
            m_bodyStart = m_lineStart;
            return true;
        }
        if (++m_lineCount > maximumHeaderLines + 1) {
            m_state = State::tooManyHeaderLines;
            return false;
        }
        if (m_lineCount == 1)
            parseRequestLine(line);
        else
            parseHeaderLine(line);
    }
}

void HTTPRequestParser::parseRequestLine(QByteArrayView line)
{
    const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    m_malformedRequestLine = words.size() < 2;
    if (m_malformedRequestLine)
        return;
    m_request.method = words.at(0);
    m_request.path = words.at(1);
}

void HTTPRequestParser::parseHeaderLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return;
    m_request.headers.set(QString::fromUtf8(trimSpacesAndTabs(line.first(colon))),
                          QString::fromUtf8(trimSpacesAndTabs(line.sliced(colon + 1))));
}

void HTTPRequestParser::takeBodyIfComplete()
{
    if (m_buffer.size() - m_bodyStart < m_contentLength)
        return;
    m_request.body = m_buffer.mid(m_bodyStart, m_contentLength);
    m_state = State::complete;
}
