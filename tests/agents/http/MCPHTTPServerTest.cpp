#include "HTTPServerFixture.h"
#include "TCPForwarder.h"
#include "TestEnvironment.h"

#include <QTcpSocket>

namespace {

QByteArray errorBody(int code, const char* message)
{
    return QByteArray(R"({"jsonrpc":"2.0","error":{"code":)") + QByteArray::number(code)
           + R"(,"message":")" + message + R"("},"id":null})";
}

} // namespace

TEST_F(HTTPServerTest, ListensOnTheIPv4LoopbackOnly)
{
    EXPECT_EQ(m_server->port(), m_port);
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHostIPv6, m_port);
    EXPECT_FALSE(other.waitForConnected(3000));
}

TEST_F(HTTPServerTest, AuthorizedRequestGoesToTheRouteWithItsQuery)
{
    const HTTPReply reply = send("GET", "/mcp?x=1", authorization());
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.body, "routed GET ");
    EXPECT_EQ(reply.headers.value(QStringLiteral("Connection")), u"close");
    ASSERT_EQ(m_seen->size(), 1);
    EXPECT_EQ(m_seen->first().path, u"/mcp?x=1");
}

TEST_F(HTTPServerTest, ChecksComeInOrderPathTokenOriginHost)
{
    struct Case
    {
        const char* name;
        QByteArray target;
        QByteArray headers;
        int status;
        const char* message;
    };
    const QByteArray port = QByteArray::number(m_port);
    QByteArray lastDiffers = QByteArray("Authorization: Bearer ") + token;
    lastDiffers.back() = lastDiffers.back() == 'c' ? 'd' : 'c';
    const QByteArray lowerScheme = QByteArray("Authorization: bearer ") + token + "\r\n";
    const Case cases[] = {
        {"trailing slash", "/mcp/", authorization(), 404, "Invalid Request: Not found: use /mcp"},
        {"upper case", "/MCP", authorization(), 404, "Invalid Request: Not found: use /mcp"},
        {"wrong path before missing token", "/other", "", 404,
         "Invalid Request: Not found: use /mcp"},
        {"no token", "/mcp", "", 401, "Invalid Request: Missing or invalid bearer token"},
        {"last character differs", "/mcp", lastDiffers + "\r\n", 401,
         "Invalid Request: Missing or invalid bearer token"},
        {"lower-case scheme", "/mcp", lowerScheme, 401,
         "Invalid Request: Missing or invalid bearer token"},
        {"foreign origin before token", "/mcp", "Origin: http://example.com\r\n", 401,
         "Invalid Request: Missing or invalid bearer token"},
        {"null origin", "/mcp", authorization() + "Origin: null\r\n", 403,
         "Invalid Request: Origin not allowed"},
        {"foreign origin", "/mcp", authorization() + "Origin: https://evil.example\r\n", 403,
         "Invalid Request: Origin not allowed"},
        {"look-alike origin", "/mcp", authorization() + "Origin: http://localhost.evil.example\r\n",
         403, "Invalid Request: Origin not allowed"},
        {"foreign host before token", "/mcp", "Host: evil.example:" + port + "\r\n", 401,
         "Invalid Request: Missing or invalid bearer token"},
        {"foreign origin before host", "/mcp",
         authorization() + "Origin: http://evil.example\r\nHost: evil.example\r\n", 403,
         "Invalid Request: Origin not allowed"},
        {"foreign host", "/mcp", authorization() + "Host: evil.example:" + port + "\r\n", 403,
         "Invalid Request: Host not allowed"},
        {"rebound host with a loopback origin", "/mcp",
         authorization() + "Origin: http://localhost:" + port + "\r\nHost: rebound.example:" + port
             + "\r\n",
         403, "Invalid Request: Host not allowed"},
    };
    for (const Case& c : cases) {
        const HTTPReply reply = send("POST", c.target, c.headers, "{}");
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.body, errorBody(-32600, c.message)) << c.name;
        EXPECT_EQ(reply.headers.value(QStringLiteral("Content-Type")), u"application/json")
            << c.name;
        EXPECT_EQ(reply.headers.value(QStringLiteral("WWW-Authenticate")),
                  c.status == 401 ? std::optional<QString>(QStringLiteral("Bearer")) : std::nullopt)
            << c.name;
    }
    EXPECT_TRUE(m_seen->isEmpty());
}

TEST_F(HTTPServerTest, LoopbackOriginsOnAnyPortPass)
{
    for (const char* origin : {"http://localhost:3000", "https://127.0.0.1", "http://[::1]:8080"}) {
        const HTTPReply reply =
            send("POST", "/mcp", authorization() + "Origin: " + origin + "\r\n", "{}");
        EXPECT_EQ(reply.status, 200) << origin;
    }
    EXPECT_EQ(m_seen->size(), 3);
}

TEST_F(HTTPServerTest, AClientThroughAForwardedPortIsServed)
{
    const TCPForwarder forward(m_port);
    ASSERT_NE(forward.port(), 0);
    const QByteArray host = "Host: localhost:" + QByteArray::number(forward.port()) + "\r\n";
    const HTTPReply reply =
        httpExchange(forward.port(), buildRequest("POST", "/mcp", authorization() + host, "{}"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "routed POST {}");

    // Forwarded or not, a rebound DNS name is still refused by its name.
    const QByteArray rebound =
        "Host: rebound.example:" + QByteArray::number(forward.port()) + "\r\n";
    EXPECT_EQ(
        httpExchange(forward.port(), buildRequest("POST", "/mcp", authorization() + rebound, "{}"))
            .status,
        403);
    EXPECT_EQ(m_seen->size(), 1);
}

TEST_F(HTTPServerTest, LoopbackHostsOnTheListenersPortPass)
{
    const QByteArray port = QByteArray::number(m_port);
    const QByteArray hosts[] = {"localhost:" + port, "127.0.0.1:" + port, "[::1]:" + port,
                                "LOCALHOST"};
    for (const QByteArray& host : hosts) {
        const HTTPReply reply =
            send("POST", "/mcp", authorization() + "Host: " + host + "\r\n", "{}");
        EXPECT_EQ(reply.status, 200) << host.constData();
    }
    // Without a Host header: no browser sends such a request.
    EXPECT_EQ(httpExchange(m_port, "POST /mcp HTTP/1.1\r\n" + authorization() + "\r\n").status,
              200);
    EXPECT_EQ(m_seen->size(), static_cast<qsizetype>(std::size(hosts)) + 1);
}

TEST_F(HTTPServerTest, ANewTokenTakesEffectAtTheNextRequest)
{
    ASSERT_EQ(send("POST", "/mcp", authorization(), "{}").status, 200);
    *m_token = QStringLiteral("0000000000000000000000000000000000000000000000000000000000000000");
    EXPECT_EQ(send("POST", "/mcp", authorization(), "{}").status, 401);
    EXPECT_EQ(
        send("POST", "/mcp", "Authorization: Bearer " + m_token->toUtf8() + "\r\n", "{}").status,
        200);
}

TEST_F(HTTPServerTest, BodyInSeveralPacketsIsReadWhole)
{
    const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const QByteArray request = buildRequest("POST", "/mcp", authorization(), body);
    const qsizetype head = request.indexOf("\r\n\r\n");
    const QList<QByteArray> parts = {request.first(10), request.sliced(10, head - 8),
                                     request.sliced(head + 2, 12), request.sliced(head + 14)};
    const QByteArray raw = runOffMainThread(
        [this, parts] { return exchangeBlocking(m_port, parts, std::chrono::milliseconds(60)); });
    EXPECT_EQ(parseHTTPReply(raw).body, "routed POST " + body);
    ASSERT_EQ(m_seen->size(), 1);
    EXPECT_EQ(m_seen->first().body, body);
}

TEST_F(HTTPServerTest, MissingContentLengthMeansEmptyBody)
{
    const HTTPReply reply =
        httpExchange(m_port, "POST /mcp HTTP/1.1\r\n" + authorization() + "\r\nignored");
    EXPECT_EQ(reply.body, "routed POST ");
    ASSERT_EQ(m_seen->size(), 1);
    EXPECT_TRUE(m_seen->first().body.isEmpty());
}

TEST_F(HTTPServerTest, RouteAnswersAreWrittenAsGiven)
{
    *m_answer = [](const HTTPRequest& request) {
        if (request.method == u"DELETE")
            return HTTPResponse::accepted();
        return HTTPResponse::invalidRequest(400, QStringLiteral("Missing MCP-Session-Id header"),
                                            QStringLiteral("s-1"));
    };
    const HTTPReply accepted = send("DELETE", "/mcp", authorization());
    EXPECT_EQ(accepted.statusLine, "HTTP/1.1 202 Accepted");
    EXPECT_EQ(accepted.headers.value(QStringLiteral("Content-Length")), u"0");
    EXPECT_TRUE(accepted.body.isEmpty());

    const HTTPReply error = send("GET", "/mcp", authorization());
    EXPECT_EQ(error.statusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(error.headers.value(QStringLiteral("MCP-Session-Id")), u"s-1");
    EXPECT_EQ(error.body, errorBody(-32600, "Invalid Request: Missing MCP-Session-Id header"));
}

TEST_F(HTTPServerTest, MalformedRequestLineIsAnsweredAtOnce)
{
    const HTTPReply reply = httpExchange(m_port, "GARBAGE\r\n\r\n");
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(m_seen->isEmpty());
}

TEST_F(HTTPServerTest, SecondListenerOnTheSamePortFailsWithTheSystemText)
{
    MCPHTTPServer second(
        m_port, []() -> QCoro::Task<QString> { co_return QString(); },
        [](HTTPRequest) -> QCoro::Task<HTTPResponse> { co_return HTTPResponse::ok(); });
    const auto started = second.start();
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error(), u"Address already in use");
    EXPECT_FALSE(second.port().has_value());
}

TEST_F(HTTPServerTest, StopReleasesThePortAndARestartBindsItAgainAtOnce)
{
    ASSERT_EQ(send("POST", "/mcp", authorization(), "{}").status, 200); // leaves a TIME_WAIT behind
    m_server->stop();
    EXPECT_FALSE(m_server->port().has_value());
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, m_port);
    EXPECT_FALSE(refused.waitForConnected(3000));

    MCPHTTPServer again(
        m_port, []() -> QCoro::Task<QString> { co_return QString(); },
        [](HTTPRequest) -> QCoro::Task<HTTPResponse> { co_return HTTPResponse::ok(); });
    const auto started = again.start();
    ASSERT_TRUE(started.has_value()) << started.error().toStdString();
    EXPECT_EQ(*started, m_port);
}
