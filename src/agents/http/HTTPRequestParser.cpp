#include "agents/http/HTTPRequestParser.h"

namespace {

const QByteArray headTerminator = QByteArrayLiteral("\r\n\r\n");

QString trimSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace

HTTPRequestParser::State HTTPRequestParser::append(QByteArrayView bytes)
{
    if (m_state != State::incomplete)
        return m_state;
    m_buffer.append(bytes);
    if (m_bodyStart < 0) {
        const qsizetype found = m_buffer.indexOf(headTerminator, m_searchFrom);
        if (found < 0) {
            // The terminator may straddle this packet and the next one.
            m_searchFrom = std::max<qsizetype>(0, m_buffer.size() - (headTerminator.size() - 1));
            return m_state;
        }
        m_bodyStart = found + headTerminator.size();
        parseHead(found);
        if (m_state == State::malformed)
            return m_state;
    }
    takeBodyIfComplete();
    return m_state;
}

void HTTPRequestParser::parseHead(qsizetype headLength)
{
    const QString head = QString::fromUtf8(m_buffer.constData(), headLength);
    const QStringList lines = head.split(QStringLiteral("\r\n"));
    const QStringList words = lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) {
        m_state = State::malformed;
        return;
    }
    m_request.method = words.at(0);
    m_request.path = words.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        m_request.headers.set(trimSpacesAndTabs(QStringView(line).first(colon)),
                              trimSpacesAndTabs(QStringView(line).sliced(colon + 1)));
    }
    bool isNumber = false;
    const qint64 length = m_request.headers.value(QStringLiteral("Content-Length"))
                              .value_or(QString())
                              .toLongLong(&isNumber, 10);
    m_contentLength = isNumber ? std::max<qint64>(0, length) : 0;
}

void HTTPRequestParser::takeBodyIfComplete()
{
    if (m_buffer.size() - m_bodyStart < m_contentLength)
        return;
    m_request.body = m_buffer.mid(m_bodyStart, m_contentLength);
    m_state = State::complete;
}
