/*
 * Tests the MCP HTTP server against misbehaving or unusual clients over raw loopback sockets:
 * partial requests, oversized heads and bodies, idle or lingering connections, descriptor
 * exhaustion, wrong tokens and slow readers. After each abuse the tests check the server's open
 * connection count, and check that the handler saw nothing (m_seen). Most tests then send a normal
 * request to show the server still answers. Blocking socket work runs off the main thread while
 * the test waits.
 */
#include "HTTPServerFixture.h"
#include "TestEnvironment.h"
#include "agents/http/HTTPConnection.h"

#include <QPromise>
#include <QTcpSocket>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A connected client socket that sends nothing more than it is told to.
class RawClient
{
public:
    // Connects at once to the loopback address; a failed socket or connect leaves connected()
    // false rather than failing the test here.
    explicit RawClient(quint16 port)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected =
            m_fd >= 0
            && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The moved-from object gets -1, so only one destructor closes the descriptor. Being noexcept
    // lets std::vector move clients when it grows.
    RawClient(RawClient&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
        , m_connected(other.m_connected)
    {}
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    [[nodiscard]] bool connected() const { return m_connected; }
    void send(const QByteArray& bytes) const
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE, so
        // the size check fails instead of the process dying.
        ASSERT_EQ(::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL),
                  bytes.size());
    }
    // True once the server has closed its side (reads EOF or a reset without any answer bytes).
    [[nodiscard]] bool closedWithoutAnswer() const
    {
        char byte = 0;
        // A non-blocking one-byte read: 0 is EOF and ECONNRESET is a reset. No data yet (EAGAIN)
        // means still open. If a byte did arrive it is consumed, and the call returns false.
        const ssize_t n = ::recv(m_fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }

    // Half-closes the client side: the server reads EOF after the request but can still write its
    // answer.
    void finishSending() const { ::shutdown(m_fd, SHUT_WR); }
    [[nodiscard]] QByteArray readToEnd() const
    {
        QByteArray received;
        char buffer[4096];
        // Reads until EOF or an error, so it blocks until the server closes or shuts down its
        // side.
        for (ssize_t n; (n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0;)
            received.append(buffer, n);
        return received;
    }

private:
    int m_fd;
    bool m_connected = false;
};

// Raises only the soft descriptor limit, and never above the hard one. The last check fails the
// test when the hard limit is below what was wanted.
void raiseDescriptorLimit(rlim_t wanted)
{
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur >= wanted)
        return;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_cur, wanted) << "the hard descriptor limit is too low for this test";
}

} // namespace

TEST_F(HTTPServerTest, RequestCutOffMidHeaderIsDroppedWhenThePeerCloses)
{
    {
        RawClient client(m_port);
        ASSERT_TRUE(client.connected());
        // The head stops in the middle of a header line, so the server holds one open connection
        // with no request yet.
        client.send("POST /mcp HTTP/1.1\r\nAuthorization: Bea");
        ASSERT_TRUE(waitUntil([&] { return m_server->openConnectionCount() == 1; }, 10000));
    }
    EXPECT_TRUE(waitUntil([&] { return m_server->openConnectionCount() == 0; }, 10000));
    EXPECT_TRUE(m_seen->isEmpty());
    // Dropping the half-read request leaves the server able to serve a normal one.
    EXPECT_EQ(send("POST", "/mcp", authorization(), "{}").status, 200);
}

TEST_F(HTTPServerTest, BodyThatNeverComesDoesNotHoldUpOthers)
{
    RawClient waiting(m_port);
    ASSERT_TRUE(waiting.connected());
    // The head promises 1000 body bytes but sends only a few, so this connection waits for a body
    // that never comes.
    waiting.send("POST /mcp HTTP/1.1\r\n" + authorization()
                 + "Content-Length: 1000\r\n\r\n{\"partial\":");
    EXPECT_EQ(send("POST", "/mcp", authorization(), "{}").status, 200);
    // Only the normal request reached the handler. The waiting connection is neither answered nor
    // closed, since no timeout is set here.
    EXPECT_EQ(m_seen->size(), 1);
    EXPECT_FALSE(waiting.closedWithoutAnswer());
}

TEST_F(HTTPServerTest, MoreThanTheLimitWithoutARequestIsClosedWithoutAnswer)
{
    struct Case
    {
        const char* name;
        QByteArray head;
    };
    const Case cases[] = {
        {"endless header", "POST /mcp HTTP/1.1\r\nX-Filler: "},
        {"body larger than the limit",
         "POST /mcp HTTP/1.1\r\n" + authorization() + "Content-Length: 99999999\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // 4,100,000 bytes, sent after each head, push either case past the limit without a
        // complete request.
        const QByteArray filler(4'100'000, 'a');
        const QByteArray raw = runOffMainThread([this, &c, &filler] {
            return exchangeBlocking(m_port, {c.head, filler});
        });
        // An empty reply means the server closed the connection without sending any answer.
        EXPECT_TRUE(raw.isEmpty()) << c.name;
    }
    EXPECT_TRUE(m_seen->isEmpty());
    EXPECT_EQ(send("POST", "/mcp", authorization(), "{}").status, 200);
}

TEST_F(HTTPServerTest, LongHeaderLinesAndInvalidUTF8AreServed)
{
    // A 100 KiB header value and bytes that are not valid UTF-8. Both must be accepted, with the
    // bad bytes decoded to replacement characters.
    const QByteArray longLine = "X-Long: " + QByteArray(100 * 1024, 'x') + "\r\n";
    const QByteArray badUTF8 = "X-Bad: \xc3\x28\xff\xfe\r\n";
    const HTTPReply reply = send("POST", "/mcp", authorization() + longLine + badUTF8, "{}");
    EXPECT_EQ(reply.status, 200);
    ASSERT_EQ(m_seen->size(), 1);
    EXPECT_EQ(m_seen->first().headers.value(QStringLiteral("X-Long"))->size(), 100 * 1024);
    EXPECT_TRUE(m_seen->first()
                    .headers.value(QStringLiteral("X-Bad"))
                    ->contains(QChar::ReplacementCharacter));
}

TEST_F(HTTPServerTest, IdleConnectionIsClosedAfterTheRequestTimeout)
{
    // With a 300 ms timeout, a head that never ends is closed well within the 10 s wait, and the
    // handler never sees it.
    m_server->setRequestTimeout(std::chrono::milliseconds(300));
    RawClient idle(m_port);
    ASSERT_TRUE(idle.connected());
    idle.send("GET /mcp HTTP/1.1\r\n");
    EXPECT_TRUE(waitUntil([&] { return idle.closedWithoutAnswer(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return m_server->openConnectionCount() == 0; }, 10000));
    EXPECT_TRUE(m_seen->isEmpty());
}

TEST_F(HTTPServerTest, AThousandIdleConnectionsDoNotStopNormalRequests)
{
    // 1000 client sockets plus the server's side of each need about 2000 descriptors in this one
    // process.
    raiseDescriptorLimit(4096);
    std::vector<RawClient> idle;
    idle.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        idle.emplace_back(m_port);
        ASSERT_TRUE(idle.back().connected()) << i;
    }
    // Each one past the bound made room by closing the oldest: those left are the latest.
    ASSERT_TRUE(waitUntil([&] { return idle.front().closedWithoutAnswer(); }, 20000));
    // With bound N, only indices 1000-N to 999 stay open, so 999-N is the newest one closed. For N
    // = 100, clients 900 to 999 stay open and 899 is closed.
    ASSERT_TRUE(waitUntil(
        [&] { return idle.at(999 - MCPHTTPServer::maximumConnections).closedWithoutAnswer(); },
        20000));
    EXPECT_EQ(m_server->openConnectionCount(), MCPHTTPServer::maximumConnections);
    EXPECT_FALSE(idle.at(1000 - MCPHTTPServer::maximumConnections).closedWithoutAnswer());
    EXPECT_EQ(send("POST", "/mcp", authorization(), "{}").status, 200);
    idle.clear();
    EXPECT_TRUE(waitUntil([&] { return m_server->openConnectionCount() == 0; }, 20000));
}

TEST_F(HTTPServerTest, ListenerRecoversAfterRunningOutOfDescriptors)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // Forty descriptors of headroom: thirty connections need sixty, so the listener runs out while
    // accepting them.
    tight.rlim_cur = static_cast<rlim_t>(openDescriptorCount() + 40);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<RawClient> idle;
    // Each idle connection costs two descriptors here (client and server side); the kernel
    // completes connections beyond what the listener can accept.
    for (int i = 0; i < 30; ++i) {
        RawClient client(m_port);
        if (!client.connected())
            break;
        idle.push_back(std::move(client));
    }
    // A predicate that never holds turns this into a 300 ms pause.
    waitUntil([] { return false; }, 300); // let the listener hit the limit
    idle.clear();
    // With the limit restored, the listener has to accept again without being restarted.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(send("POST", "/mcp", authorization(), "{}").status, 200);
}

TEST_F(HTTPServerTest, WrongTokenIsRefusedEveryTime)
{
    // A token the server refuses: all 10,000 requests must get 401, and none may reach the
    // handler.
    const QByteArray request = buildRequest("POST", "/mcp", "Authorization: Bearer 0000\r\n", "{}");
    const int port = m_port;
    const int unauthorized = runOffMainThread([port, request] {
        int count = 0;
        for (int i = 0; i < 10'000; ++i) {
            if (parseHTTPReply(exchangeBlocking(static_cast<quint16>(port), {request})).status
                == 401)
                ++count;
        }
        return count;
    });
    EXPECT_EQ(unauthorized, 10'000);
    EXPECT_TRUE(m_seen->isEmpty());
}

TEST_F(HTTPServerTest, ClientThatStopsSendingAfterItsRequestStillGetsTheAnswer)
{
    const QByteArray request = buildRequest("POST", "/mcp", authorization(), "{}");
    const quint16 port = m_port;
    const QByteArray raw = runOffMainThread([port, request] {
        RawClient client(port);
        client.send(request);
        // The client half-closes right after its request, and the server must still write the
        // whole answer before closing.
        client.finishSending();
        return client.readToEnd();
    });
    EXPECT_EQ(parseHTTPReply(raw).status, 200);
    EXPECT_EQ(parseHTTPReply(raw).body, "routed POST {}");
}

TEST_F(HTTPServerTest, LargeAnswerReachesASlowReaderWhole)
{
    // 8 MiB is more than socket buffers hold, so the server must keep writing in pieces as the
    // reader drains them.
    const QByteArray big(8 * 1024 * 1024, 'z');
    *m_answer = [big](const HTTPRequest&) { return HTTPResponse::data(big); };
    const QByteArray request = buildRequest("POST", "/mcp", authorization(), "{}");
    const quint16 port = m_port;
    const QByteArray raw = runOffMainThread([port, request] {
        RawClient client(port);
        client.send(request);
        QThread::msleep(300); // the server meets a full send buffer first
        return client.readToEnd();
    });
    const HTTPReply reply = parseHTTPReply(raw);
    EXPECT_EQ(reply.headers.value(QStringLiteral("Content-Length")), QString::number(big.size()));
    EXPECT_EQ(reply.body, big);
}

TEST_F(HTTPServerTest, AFloodOfHeaderLinesIsAnswered431WithoutReadingItAll)
{
    // Distinct short header lines, just under the size limit, so that the whole head would be
    // taken in and parsed if the line count did not stop it.
    QByteArray flood = "POST /mcp HTTP/1.1\r\n" + authorization();
    // Appends short header lines with distinct base-36 names, "0:", "1:" and so on, until the head
    // is 64 bytes under the request size limit.
    for (qint64 i = 0; flood.size() < HTTPConnection::maximumRequestSize - 64; ++i)
        flood += QByteArray::number(i, 36) + ":\r\n";
    flood += "\r\n";
    const quint16 port = m_port;
    const HTTPReply reply =
        parseHTTPReply(runOffMainThread([port, flood] { return exchangeBlocking(port, {flood}); }));
    // Refused for the number of lines, not the size, with a JSON-RPC error body and Connection:
    // close.
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_EQ(
        reply.body,
        R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid Request: More than 256 header lines"},"id":null})");
    EXPECT_EQ(reply.headers.value(QStringLiteral("Connection")), u"close");
    EXPECT_TRUE(m_seen->isEmpty());
    EXPECT_TRUE(waitUntil([&] { return m_server->openConnectionCount() == 0; }, 10000));
    EXPECT_EQ(send("POST", "/mcp", authorization(), "{}").status, 200);
}

TEST_F(HTTPServerTest, ConnectionsPastTheBoundCloseTheOldestStillWaitingForItsRequest)
{
    std::vector<RawClient> idle;
    // Fills the bound with connections that never send a request.
    for (qsizetype i = 0; i < MCPHTTPServer::maximumConnections; ++i) {
        idle.emplace_back(m_port);
        ASSERT_TRUE(idle.back().connected()) << i;
    }
    ASSERT_TRUE(waitUntil(
        [&] { return m_server->openConnectionCount() == MCPHTTPServer::maximumConnections; },
        10000));

    RawClient late(m_port);
    ASSERT_TRUE(late.connected());
    // One more connection closes the oldest waiting one, so the count stays at the bound, and the
    // second-oldest is still open.
    EXPECT_TRUE(waitUntil([&] { return idle.front().closedWithoutAnswer(); }, 10000));
    EXPECT_EQ(m_server->openConnectionCount(), MCPHTTPServer::maximumConnections);
    EXPECT_FALSE(idle.at(1).closedWithoutAnswer());

    late.send(buildRequest("POST", "/mcp", authorization(), "{}"));
    late.finishSending();
    // The late client is served normally even though it arrived past the bound.
    const QByteArray raw = runOffMainThread([&late] { return late.readToEnd(); });
    EXPECT_EQ(parseHTTPReply(raw).status, 200);
}

TEST_F(HTTPServerTest, AnsweredConnectionsLeftOpenMakeRoomToo)
{
    // Refused without any token, then kept open by a client that never closes.
    const QByteArray refused = "GARBAGE\r\n\r\n";
    std::vector<RawClient> lingering;
    for (qsizetype i = 0; i < MCPHTTPServer::maximumConnections; ++i) {
        lingering.emplace_back(m_port);
        ASSERT_TRUE(lingering.back().connected()) << i;
        lingering.back().send(refused);
    }
    // Each has its whole answer and the server's end of the stream, but not its close.
    const int answered = runOffMainThread([&lingering] {
        int count = 0;
        for (const RawClient& client : lingering)
            count += parseHTTPReply(client.readToEnd()).status == 400 ? 1 : 0;
        return count;
    });
    ASSERT_EQ(answered, MCPHTTPServer::maximumConnections);
    EXPECT_EQ(m_server->openConnectionCount(), MCPHTTPServer::maximumConnections);

    // These answered connections count as open, yet a new request still gets through, so they can
    // be closed to make room.
    EXPECT_EQ(send("POST", "/mcp", authorization(), "{}").status, 200);
}

TEST_F(HTTPServerTest, WhenEveryConnectionAwaitsItsAnswerANewOneIsClosedAtOnce)
{
    QPromise<void> release;
    release.start();
    *m_hold = release.future();
    const QByteArray request = buildRequest("POST", "/mcp", authorization(), "{}");
    std::vector<RawClient> waiting;
    for (qsizetype i = 0; i < MCPHTTPServer::maximumConnections; ++i) {
        waiting.emplace_back(m_port);
        ASSERT_TRUE(waiting.back().connected()) << i;
        waiting.back().send(request);
    }
    // Every connection within the bound now has a request reaching the handler and awaiting its
    // answer, so none can be closed to make room.
    ASSERT_TRUE(
        waitUntil([&] { return m_seen->size() == MCPHTTPServer::maximumConnections; }, 10000));

    RawClient refused(m_port);
    ASSERT_TRUE(refused.connected());
    refused.send(request);
    // With no connection to close, the newcomer is closed at once: its request never reaches the
    // handler, and it gets no reply.
    EXPECT_TRUE(waitUntil([&] { return refused.closedWithoutAnswer(); }, 10000));
    EXPECT_EQ(m_seen->size(), MCPHTTPServer::maximumConnections);

    // Releasing the hold lets all held requests be answered with 200.
    release.finish();
    const int answered = runOffMainThread([&waiting] {
        int count = 0;
        for (const RawClient& client : waiting)
            count += parseHTTPReply(client.readToEnd()).status == 200 ? 1 : 0;
        return count;
    });
    EXPECT_EQ(answered, MCPHTTPServer::maximumConnections);
}
