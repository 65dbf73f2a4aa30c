#include "agents/http/HTTPResponse.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A header value must never end the line early: a stray CR or LF would let whoever supplied the
// value write headers of their own.
QByteArray headerText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

QByteArray jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

HTTPResponse::HTTPResponse(Kind kind, int status, HTTPHeaders headers)
    : m_kind(kind)
    , m_status(status)
    , m_headers(std::move(headers))
{}

HTTPResponse HTTPResponse::accepted(HTTPHeaders headers)
{
    return HTTPResponse(Kind::accepted, 202, std::move(headers));
}

HTTPResponse HTTPResponse::ok(HTTPHeaders headers)
{
    return HTTPResponse(Kind::ok, 200, std::move(headers));
}

HTTPResponse HTTPResponse::data(QByteArray body, HTTPHeaders headers)
{
    HTTPResponse response(Kind::data, 200, std::move(headers));
    response.m_body = std::move(body);
    return response;
}

HTTPResponse HTTPResponse::error(int status, int code, const QString& message,
                                 std::optional<QString> sessionID, HTTPHeaders headers)
{
    headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    if (sessionID)
        headers.set(QStringLiteral("MCP-Session-Id"), *sessionID);
    HTTPResponse response(Kind::error, status, std::move(headers));
    response.m_body = errorBody(code, message);
    return response;
}

HTTPResponse HTTPResponse::invalidRequest(int status, const QString& text,
                                          std::optional<QString> sessionID, HTTPHeaders headers)
{
    return error(status, invalidRequestCode, QStringLiteral("Invalid Request: ") + text,
                 std::move(sessionID), std::move(headers));
}

HTTPResponse HTTPResponse::internalError(int status, const QString& text,
                                         std::optional<QString> sessionID, HTTPHeaders headers)
{
    return error(status, internalErrorCode, QStringLiteral("Internal error: ") + text,
                 std::move(sessionID), std::move(headers));
}

QByteArray HTTPResponse::errorBody(int code, const QString& message)
{
    return "{\"jsonrpc\":\"2.0\",\"error\":{\"code\":" + QByteArray::number(code)
           + ",\"message\":" + jsonString(message) + "},\"id\":null}";
}

QByteArray HTTPResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 415:
        return "Unsupported Media Type";
    case 421:
        return "Misdirected Request";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

QByteArray HTTPResponse::head() const
{
    HTTPHeaders sent = m_headers;
    sent.set(QStringLiteral("Connection"), QStringLiteral("close"));
    sent.set(QStringLiteral("Content-Length"), QString::number(m_body.size()));
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonPhrase(m_status) + "\r\n";
    for (const auto& [name, value] : sent.fields())
        out += headerText(name) + ": " + headerText(value) + "\r\n";
    out += "\r\n";
    return out;
}
