#include "agents/HttpResponse.h"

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

HttpResponse::HttpResponse(Kind kind, int status, HttpHeaders headers)
    : m_kind(kind)
    , m_status(status)
    , m_headers(std::move(headers))
{}

HttpResponse HttpResponse::accepted(HttpHeaders headers)
{
    return HttpResponse(Kind::accepted, 202, std::move(headers));
}

HttpResponse HttpResponse::ok(HttpHeaders headers)
{
    return HttpResponse(Kind::ok, 200, std::move(headers));
}

HttpResponse HttpResponse::data(QByteArray body, HttpHeaders headers)
{
    HttpResponse response(Kind::data, 200, std::move(headers));
    response.m_body = std::move(body);
    return response;
}

HttpResponse HttpResponse::stream(std::shared_ptr<HttpStream> stream, HttpHeaders headers)
{
    HttpResponse response(Kind::stream, 200, std::move(headers));
    response.m_stream = std::move(stream);
    return response;
}

HttpResponse HttpResponse::error(int status, int code, const QString& message,
                                 std::optional<QString> sessionId, HttpHeaders headers)
{
    headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    if (sessionId)
        headers.set(QStringLiteral("MCP-Session-Id"), *sessionId);
    HttpResponse response(Kind::error, status, std::move(headers));
    response.m_body = errorBody(code, message);
    return response;
}

HttpResponse HttpResponse::invalidRequest(int status, const QString& text,
                                          std::optional<QString> sessionId, HttpHeaders headers)
{
    return error(status, invalidRequestCode, QStringLiteral("Invalid Request: ") + text,
                 std::move(sessionId), std::move(headers));
}

HttpResponse HttpResponse::internalError(int status, const QString& text,
                                         std::optional<QString> sessionId, HttpHeaders headers)
{
    return error(status, internalErrorCode, QStringLiteral("Internal error: ") + text,
                 std::move(sessionId), std::move(headers));
}

QByteArray HttpResponse::errorBody(int code, const QString& message)
{
    return "{\"jsonrpc\":\"2.0\",\"error\":{\"code\":" + QByteArray::number(code) +
           ",\"message\":" + jsonString(message) + "},\"id\":null}";
}

QByteArray HttpResponse::reasonPhrase(int status)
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
    default:
        return "Error";
    }
}

QByteArray HttpResponse::head() const
{
    HttpHeaders sent = m_headers;
    sent.set(QStringLiteral("Connection"), QStringLiteral("close"));
    if (m_kind == Kind::stream) {
        if (!sent.contains(QStringLiteral("Content-Type")))
            sent.set(QStringLiteral("Content-Type"), QStringLiteral("text/event-stream"));
        sent.set(QStringLiteral("Cache-Control"), QStringLiteral("no-cache"));
        sent.remove(QStringLiteral("Content-Length"));
    } else {
        sent.set(QStringLiteral("Content-Length"), QString::number(m_body.size()));
    }
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonPhrase(m_status) + "\r\n";
    for (const auto& [name, value] : sent.fields())
        out += headerText(name) + ": " + headerText(value) + "\r\n";
    out += "\r\n";
    return out;
}
