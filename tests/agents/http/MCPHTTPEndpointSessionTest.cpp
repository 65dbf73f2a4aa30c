/*
 * Drives the MCP HTTP endpoint through whole client conversations over real HTTP exchanges and
 * checks what the transport accepts, refuses and keeps. Each test opens sessions with an
 * initialize POST, or with the fixture's openSession, and then sends further requests carrying the
 * returned MCP-Session-Id. After every request the test compares the endpoint's list of session
 * IDs, and the shared counters for protocol sessions and calls, with what that request should have
 * left behind. Tests that end sessions wait for every protocol session to finish, so nothing
 * outlives the test.
 */
#include "HTTPEndpointFixture.h"
#include "MCPTestClient.h"

#include <QUuid>
#include <atomic>
#include <thread>

namespace {

// Builds tools/call params for the echo tool: the tool answers with text, and delayMs makes the
// call take that long. Zero answers at once, and 5000 keeps a call running long enough for the
// session to end under it.
QJsonObject callParams(const QString& text, int delayMs = 0)
{
    return {{QStringLiteral("name"), QStringLiteral("echo")},
            {QStringLiteral("arguments"),
             QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("delayMs"), delayMs}}}};
}

} // namespace

TEST_F(HTTPEndpointTest, ConversationFromInitializeToToolCall)
{
    const HTTPReply init = exchange("POST", clientHeaders(), initializeMessage());
    ASSERT_EQ(init.status, 200) << init.body.toStdString();
    // A missing header gives an empty string, which QUuid::fromString turns into a null UUID, so
    // the next check fails instead of the test crashing.
    const QString id = init.headers.value(QStringLiteral("MCP-Session-Id")).value_or(QString());
    EXPECT_FALSE(QUuid::fromString(id).isNull()) << id.toStdString();
    const QJsonObject result = json(init).value(QStringLiteral("result")).toObject();
    EXPECT_EQ(json(init).value(QStringLiteral("id")).toInt(), 1);
    EXPECT_EQ(result.value(QStringLiteral("serverInfo")).toObject().value(QStringLiteral("name")),
              QStringLiteral("orvane-deploy"));
    // A successful initialize registers exactly one HTTP session, under the ID sent back in the
    // header.
    EXPECT_EQ(m_endpoint->httpSessionIDs(), QStringList{id});

    const HTTPReply initialized =
        exchange("POST", clientHeaders(sessionLine(id)),
                 message(QJsonValue::Undefined, QStringLiteral("notifications/initialized")));
    // A notification has no JSON-RPC answer: the transport replies 202 with an empty body and
    // still sends an explicit zero Content-Length.
    EXPECT_EQ(initialized.status, 202);
    EXPECT_TRUE(initialized.body.isEmpty());
    EXPECT_EQ(initialized.headers.value(QStringLiteral("Content-Length")), QStringLiteral("0"));

    // Header names in any case, as HTTP clients may lower-case them.
    const HTTPReply list = exchange(
        "POST",
        clientHeaders(sessionLine(id, "mcp-session-id") + "mcp-protocol-version: 2025-06-18\r\n"),
        message(QStringLiteral("list"), QStringLiteral("tools/list")));
    ASSERT_EQ(list.status, 200);
    // String IDs are echoed back unchanged, just like the numeric IDs in the initialize and
    // tools/call exchanges.
    EXPECT_EQ(json(list).value(QStringLiteral("id")), QStringLiteral("list"));
    const QJsonArray tools = json(list)
                                 .value(QStringLiteral("result"))
                                 .toObject()
                                 .value(QStringLiteral("tools"))
                                 .toArray();
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools.at(0).toObject().value(QStringLiteral("name")), QStringLiteral("echo"));

    // The call reuses the same session after tools/list, which shows the session stays usable for
    // requests in sequence.
    const HTTPReply call =
        exchange("POST", clientHeaders(sessionLine(id)),
                 message(7, QStringLiteral("tools/call"), callParams(QStringLiteral("hello"))));
    ASSERT_EQ(call.status, 200);
    EXPECT_EQ(json(call).value(QStringLiteral("id")).toInt(), 7);
    EXPECT_EQ(resultText(json(call)), QStringLiteral("hello"));
}

TEST_F(HTTPEndpointTest, RequestsOfAnOpenSessionAreCheckedByTheTransport)
{
    // Every case below reuses this one session, and the check after the loop shows that no refused
    // request ended it.
    const QString id = openSession();
    const QByteArray list = message(2, QStringLiteral("tools/list"));
    struct Case
    {
        const char* name;
        QByteArray method;
        QByteArray headers;
        QByteArray body;
        int status;
        // Added to the two comments above: a 202 case must have an empty body instead.
        QString message; // empty: a JSON-RPC result is expected
    };
    // Some cases build the headers from these lines by hand, so that Accept and Content-Type are
    // exactly as listed and not as clientHeaders would give them.
    const QByteArray auth = QByteArray("Authorization: Bearer ") + token + "\r\n";
    const QByteArray session = sessionLine(id);
    const QList<Case> cases{
        {"known protocol version",
         "POST",
         clientHeaders(session + "MCP-Protocol-Version: 2025-03-26\r\n"),
         list,
         200,
         {}},
        {"no protocol version", "POST", clientHeaders(session), list, 200, {}},
        {"unknown protocol version", "POST",
         clientHeaders(session + "MCP-Protocol-Version: 1999-01-01\r\n"), list, 400,
         QStringLiteral("Invalid Request: Unsupported protocol version: 1999-01-01 (supported "
                        "versions: 2025-11-25, 2025-06-18, 2025-03-26, 2024-11-05)")},
        {"accepts only JSON", "POST",
         auth + session + "Accept: application/json\r\nContent-Type: application/json\r\n", list,
         406,
         QStringLiteral(
             "Invalid Request: Client must accept both application/json and text/event-stream")},
        {"no Accept", "POST", auth + session + "Content-Type: application/json\r\n", list, 406,
         QStringLiteral(
             "Invalid Request: Client must accept both application/json and text/event-stream")},
        {"plain text body", "POST",
         auth + session
             + "Accept: text/event-stream, application/json\r\nContent-Type: text/plain\r\n",
         list, 415, QStringLiteral("Invalid Request: Content-Type must be application/json")},
        {"JSON with charset",
         "POST",
         auth + session
             + "Accept: application/json;q=0.9, text/event-stream\r\nContent-Type: "
               "application/json; "
               "charset=utf-8\r\n",
         list,
         200,
         {}},
        {"unknown session", "POST", clientHeaders(sessionLine(QStringLiteral("nope"))), list, 404,
         QStringLiteral("Invalid Request: Unknown or expired session")},
        {"batch", "POST", clientHeaders(session), "[" + list + "]", 400,
         QStringLiteral("Invalid Request: Batch messages are not supported")},
        {"not JSON", "POST", clientHeaders(session), "{nope", 400, QStringLiteral("Parse error")},
        {"second initialize", "POST", clientHeaders(session), initializeMessage(), 400,
         QStringLiteral("Invalid Request: Server already initialized")},
        {"client response",
         "POST",
         clientHeaders(session),
         R"({"jsonrpc":"2.0","id":5,"result":{}})",
         202,
         {}},
        {"event stream",
         "GET",
         auth + session + "Accept: text/event-stream\r\n",
         {},
         405,
         QStringLiteral("Invalid Request: Method not allowed")},
        {"foreign port in Origin", "POST",
         clientHeaders(session + "Origin: http://localhost:1\r\n"), list, 403,
         QStringLiteral("Invalid Request: Origin not allowed")},
        {"own port in Origin",
         "POST",
         clientHeaders(session + "Origin: http://127.0.0.1:" + QByteArray::number(port()) + "\r\n"),
         list,
         200,
         {}},
    };
    // Each reply is checked in one of three ways: 202 means an empty body, an empty message means
    // a JSON-RPC result, and anything else means that exact error message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HTTPReply reply = exchange(c.method, c.headers, c.body);
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        if (c.status == 202)
            EXPECT_TRUE(reply.body.isEmpty());
        else if (c.message.isEmpty())
            EXPECT_TRUE(json(reply).contains(QStringLiteral("result"))) << reply.body.toStdString();
        else
            EXPECT_EQ(errorMessage(reply), c.message);
    }
    // None of them ended the session.
    EXPECT_EQ(m_endpoint->httpSessionIDs(), QStringList{id});
}

TEST_F(HTTPEndpointTest, DeleteEndsTheSession)
{
    const QString id = openSession();
    const QByteArray auth = QByteArray("Authorization: Bearer ") + token + "\r\n";
    // DELETE carries no body; the session is dropped from the list at once, while its protocol
    // session may finish later, hence the wait.
    const HTTPReply ended = exchange("DELETE", auth + sessionLine(id));
    EXPECT_EQ(ended.status, 200);
    EXPECT_TRUE(ended.body.isEmpty());
    EXPECT_TRUE(m_endpoint->httpSessionIDs().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return allSessionsFinished(); }, 10000));

    // The same ID is now refused with the same 404 as an ID that never existed.
    const HTTPReply after =
        exchange("POST", clientHeaders(sessionLine(id)), message(2, QStringLiteral("tools/list")));
    EXPECT_EQ(after.status, 404);
    EXPECT_EQ(errorMessage(after), QStringLiteral("Invalid Request: Unknown or expired session"));
}

TEST_F(HTTPEndpointTest, RequestsWithoutSessionThatOpenNone)
{
    // None of these requests carries a session ID, and none of them may leave one behind. The
    // check inside the loop and the empty list afterwards both hold that.
    const QByteArray auth = QByteArray("Authorization: Bearer ") + token + "\r\n";
    struct Case
    {
        const char* name;
        QByteArray method;
        QByteArray headers;
        QByteArray body;
        int status;
        QString message;
    };
    const QList<Case> cases{
        {"a request before initialize", "POST", clientHeaders(),
         message(1, QStringLiteral("tools/list")), 400,
         QStringLiteral("Invalid Request: Server not initialized")},
        {"a notification before initialize", "POST", clientHeaders(),
         message(QJsonValue::Undefined, QStringLiteral("notifications/initialized")), 400,
         QStringLiteral("Invalid Request: Server not initialized")},
        {"initialize accepting only JSON", "POST",
         auth + "Accept: application/json\r\nContent-Type: application/json\r\n",
         initializeMessage(), 406,
         QStringLiteral(
             "Invalid Request: Client must accept both application/json and text/event-stream")},
        {"GET",
         "GET",
         auth,
         {},
         400,
         QStringLiteral("Invalid Request: Missing MCP-Session-Id header")},
        {"DELETE",
         "DELETE",
         auth,
         {},
         400,
         QStringLiteral("Invalid Request: Missing MCP-Session-Id header")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HTTPReply reply = exchange(c.method, c.headers, c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(errorMessage(reply), c.message);
        EXPECT_FALSE(reply.headers.contains(QStringLiteral("MCP-Session-Id")));
    }
    EXPECT_TRUE(m_endpoint->httpSessionIDs().isEmpty());
    // Each transport that was tried is discarded, and its protocol session ends with it.
    EXPECT_EQ(m_shared->sessions.size(), 3);
    EXPECT_TRUE(waitUntil([&] { return allSessionsFinished(); }, 10000));
}

TEST_F(HTTPEndpointTest, RefusedInitializeOpensNoSession)
{
    // The protocol side refuses initialize. The reply is still HTTP 200 carrying a JSON-RPC error,
    // and no session is registered.
    m_shared->refuseInitialize = true;
    const HTTPReply reply = exchange("POST", clientHeaders(), initializeMessage());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(errorMessage(reply), QStringLiteral("agents are off"));
    EXPECT_FALSE(reply.headers.contains(QStringLiteral("MCP-Session-Id")));
    EXPECT_TRUE(m_endpoint->httpSessionIDs().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return allSessionsFinished(); }, 10000));
}

TEST_F(HTTPEndpointTest, SessionThatCannotStartGives500)
{
    // The protocol session fails before it starts. The transport turns that into a 500 with its
    // own status line and an internal-error message.
    m_shared->failServe = true;
    const HTTPReply reply = exchange("POST", clientHeaders(), initializeMessage());
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.statusLine, QByteArray("HTTP/1.1 500 Error"));
    EXPECT_EQ(
        errorMessage(reply),
        QStringLiteral("Internal error: The connection closed before the session could start."));
    EXPECT_TRUE(m_endpoint->httpSessionIDs().isEmpty());
}

TEST_F(HTTPEndpointTest, SlowCallDoesNotHoldUpTheSessionAndEndsWithIt)
{
    const QString id = openSession();
    // A call that takes a while is answered on its own connection; meanwhile the session serves
    // others, and a call still running when the session ends gets 404.
    const QByteArray slowRequest = buildRequest(
        "POST", "/mcp", clientHeaders(sessionLine(id)),
        message(3, QStringLiteral("tools/call"), callParams(QStringLiteral("late"), 5000)));
    // Written only by the client thread and read only after join, which orders the two.
    HTTPReply slow;
    // Atomic because the main thread polls it while the client thread sets it.
    std::atomic<bool> slowDone = false;
    // The port is captured by value, so the thread does not call back into the fixture. The
    // blocking exchange runs on its own thread while the main thread goes on with the test.
    std::thread client([&, p = port()] {
        slow = parseHTTPReply(exchangeBlocking(p, {slowRequest}));
        slowDone = true;
    });
    // Waiting until the slow call has really started ensures that the quick call below is served
    // while the slow one is still running.
    EXPECT_TRUE(waitUntil([&] { return m_shared->callsStarted == 1; }, 10000));
    const HTTPReply quick =
        exchange("POST", clientHeaders(sessionLine(id)),
                 message(4, QStringLiteral("tools/call"), callParams(QStringLiteral("soon"))));
    EXPECT_EQ(resultText(json(quick)), QStringLiteral("soon"));

    const QByteArray auth = QByteArray("Authorization: Bearer ") + token + "\r\n";
    // The DELETE comes well within the slow call's 5000 ms delay, so the session ends while that
    // call is still sleeping.
    EXPECT_EQ(exchange("DELETE", auth + sessionLine(id)).status, 200);
    // The slow call's coroutine may still be sleeping; its POST is answered all the same.
    EXPECT_TRUE(waitUntil([&] { return slowDone.load(); }, 20000));
    client.join();
    // The slow POST belonged to a session that no longer exists, so it is answered like an unknown
    // session.
    EXPECT_EQ(slow.status, 404);
    EXPECT_EQ(errorMessage(slow), QStringLiteral("Invalid Request: Unknown or expired session"));
    // The slow call itself still ends, so that nothing of it outlives the test.
    EXPECT_TRUE(
        waitUntil([&] { return m_shared->callsFinished == m_shared->callsStarted; }, 20000));
}
