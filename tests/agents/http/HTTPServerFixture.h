#pragma once

#include "HTTPTestClient.h"
#include "agents/http/MCPHTTPServer.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// A listener on a free loopback port whose route records every request it is given and answers
// with a small body; tests may replace the route's answer, or hold every answer back until a
// future of theirs finishes.
class HTTPServerTest : public ::testing::Test
{
protected:
    static constexpr const char* token =
        "4f2a9c0d1e8b7a6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c";

    void SetUp() override
    {
        auto currentToken = m_token;
        auto seen = m_seen;
        auto answer = m_answer;
        auto hold = m_hold;
        m_server = std::make_unique<MCPHTTPServer>(
            // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
            0, [currentToken]() -> QCoro::Task<QString> { co_return QString(*currentToken); },
            [seen, answer, hold](HTTPRequest request) -> QCoro::Task<HTTPResponse> {
                seen->append(request);
                if (*hold) {
                    const QFuture<void> released = **hold;
                    co_await released;
                }
                if (*answer)
                    co_return (*answer)(request);
                co_return HTTPResponse::data("routed " + request.method.toUtf8() + ' '
                                             + request.body);
            });
        const auto started = m_server->start();
        ASSERT_TRUE(started.has_value()) << started.error().toStdString();
        m_port = *started;
    }

    [[nodiscard]] HTTPReply send(const QByteArray& method, const QByteArray& target,
                                 const QByteArray& headerLines, const QByteArray& body = {})
    {
        return httpExchange(m_port, buildRequest(method, target, headerLines, body));
    }

    [[nodiscard]] static QByteArray authorization()
    {
        return QByteArray("Authorization: Bearer ") + token + "\r\n";
    }

    std::shared_ptr<QString> m_token = std::make_shared<QString>(QString::fromLatin1(token));
    std::shared_ptr<QList<HTTPRequest>> m_seen = std::make_shared<QList<HTTPRequest>>();
    std::shared_ptr<std::function<HTTPResponse(const HTTPRequest&)>> m_answer =
        std::make_shared<std::function<HTTPResponse(const HTTPRequest&)>>();
    std::shared_ptr<std::optional<QFuture<void>>> m_hold =
        std::make_shared<std::optional<QFuture<void>>>();
    std::unique_ptr<MCPHTTPServer> m_server;
    quint16 m_port = 0;
};
