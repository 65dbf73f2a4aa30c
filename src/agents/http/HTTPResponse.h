#pragma once

#include "agents/http/HTTPHeaders.h"

#include <QByteArray>
#include <QString>
#include <optional>

// One answer of the listener: accepted (202), ok (200 without body), data (200 with a body) or
// error (any status with a JSON-RPC error body).
class HTTPResponse
{
public:
    enum class Kind
    {
        accepted,
        ok,
        data,
        error
    };

    static constexpr int invalidRequestCode = -32600;
    static constexpr int internalErrorCode = -32603;

    [[nodiscard]] static HTTPResponse accepted(HTTPHeaders headers = {});
    [[nodiscard]] static HTTPResponse ok(HTTPHeaders headers = {});
    [[nodiscard]] static HTTPResponse data(QByteArray body, HTTPHeaders headers = {});
    // Adds "Content-Type: application/json" and, with a session, "MCP-Session-Id" to `headers`.
    [[nodiscard]] static HTTPResponse error(int status, int code, const QString& message,
                                            std::optional<QString> sessionID = std::nullopt,
                                            HTTPHeaders headers = {});
    // Message "Invalid Request: " + text, code -32600.
    [[nodiscard]] static HTTPResponse
    invalidRequest(int status, const QString& text, std::optional<QString> sessionID = std::nullopt,
                   HTTPHeaders headers = {});
    // Message "Internal error: " + text, code -32603.
    [[nodiscard]] static HTTPResponse internalError(int status, const QString& text,
                                                    std::optional<QString> sessionID = std::nullopt,
                                                    HTTPHeaders headers = {});

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const HTTPHeaders& headers() const { return m_headers; }
    [[nodiscard]] const QByteArray& body() const { return m_body; }

    // Status line and header fields as sent, ending with the blank line: the response's headers
    // plus "Connection: close" and Content-Length.
    [[nodiscard]] QByteArray head() const;

    // {"jsonrpc":"2.0","error":{"code":C,"message":M},"id":null}, compactly encoded.
    [[nodiscard]] static QByteArray errorBody(int code, const QString& message);
    [[nodiscard]] static QByteArray reasonPhrase(int status);

private:
    HTTPResponse(Kind kind, int status, HTTPHeaders headers);

    Kind m_kind;
    int m_status;
    HTTPHeaders m_headers;
    QByteArray m_body;
};
