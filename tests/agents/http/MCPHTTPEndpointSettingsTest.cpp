/*
 * Checks how the endpoint's HTTP listener follows the settings: when it listens, on which port,
 * what happens to sessions when it turns off, and how a failed start is reported. Each test
 * changes settings, calls applyHTTPSettings, and then reads the port, server, error and session
 * list back from the endpoint. The signal spies count how often the error and port change.
 */
#include "HTTPEndpointFixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <cerrno>

namespace {

// Only the start of the expected busy-port message; the port number and the system's error text
// follow it.
const QString busyPrefix = QStringLiteral("Impossibile avviare il server sulla porta ");

} // namespace

TEST_F(HTTPEndpointTest, ListensOnlyWhileAgentsAndHTTPAreBothOn)
{
    struct Case
    {
        bool enabled;
        bool httpEnabled;
        bool listening;
    };
    // Of the four combinations of the two switches, only both on means listening.
    const QList<Case> cases{
        {true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const Case& c : cases) {
        // Every pass applies its settings on top of the previous pass, so the order of the cases
        // also tests moving between states.
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", http " << c.httpEnabled);
        ASSERT_TRUE(m_settings.setEnabled(c.enabled).has_value());
        ASSERT_TRUE(m_settings.setHTTPEnabled(c.httpEnabled).has_value());
        m_endpoint->applyHTTPSettings();
        EXPECT_EQ(m_endpoint->httpPort().has_value(), c.listening);
        EXPECT_EQ(m_endpoint->httpServer() != nullptr, c.listening);
        if (c.listening) {
            // While listening, the port comes from the settings, and a real initialize is
            // answered.
            EXPECT_EQ(*m_endpoint->httpPort(), m_settings.httpPort());
            EXPECT_EQ(exchange("POST", clientHeaders(), initializeMessage()).status, 200);
        }
    }
}

TEST_F(HTTPEndpointTest, TurningOffDropsEverySession)
{
    const QString first = openSession();
    const QString second = openSession();
    EXPECT_EQ(m_endpoint->httpSessionIDs().size(), 2);
    const quint16 oldPort = port();

    ASSERT_TRUE(m_settings.setHTTPEnabled(false).has_value());
    m_endpoint->applyHTTPSettings();
    EXPECT_TRUE(m_endpoint->httpSessionIDs().isEmpty());
    EXPECT_FALSE(m_endpoint->httpPort().has_value());
    EXPECT_TRUE(waitUntil([&] { return allSessionsFinished(); }, 10000));
    // Nothing answers on the old port any more.
    EXPECT_EQ(httpExchange(oldPort, buildRequest("POST", "/mcp", clientHeaders(sessionLine(first)),
                                                 message(2, QStringLiteral("tools/list"))))
                  .status,
              0);

    // Back on, the old sessions are unknown.
    ASSERT_TRUE(m_settings.setHTTPEnabled(true).has_value());
    m_endpoint->applyHTTPSettings();
    ASSERT_TRUE(m_endpoint->httpPort().has_value());
    // After a restart the endpoint starts with no sessions, so an ID from before gets 404.
    const HTTPReply stale = exchange("POST", clientHeaders(sessionLine(second)),
                                     message(2, QStringLiteral("tools/list")));
    EXPECT_EQ(stale.status, 404);
}

TEST_F(HTTPEndpointTest, BusyPortIsReportedUntilAStartSucceeds)
{
    QSignalSpy errorChanges(m_endpoint.get(), &MCPHTTPEndpoint::httpErrorChanged);
    QSignalSpy portChanges(m_endpoint.get(), &MCPHTTPEndpoint::httpPortChanged);
    // Listening on port 0 gets a free port from the system, and holding it open makes that port
    // busy for the endpoint.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    const quint16 busy = other.serverPort();
    ASSERT_TRUE(m_settings.setHTTPPort(busy).has_value());

    m_endpoint->applyHTTPSettings();
    EXPECT_FALSE(m_endpoint->httpPort().has_value());
    EXPECT_EQ(m_endpoint->httpServer(), nullptr);
    ASSERT_TRUE(m_endpoint->httpError().has_value());
    // The message is the prefix, the port, ": " and the system text for EADDRINUSE, so it names
    // the actual cause.
    EXPECT_EQ(*m_endpoint->httpError(), busyPrefix + QString::number(busy) + QStringLiteral(": ")
                                            + qt_error_string(EADDRINUSE));
    EXPECT_EQ(errorChanges.size(), 1);
    EXPECT_EQ(portChanges.size(), 1); // from the fixture's port to none

    // Switching off keeps the last reason; a successful start clears it.
    ASSERT_TRUE(m_settings.setHTTPEnabled(false).has_value());
    m_endpoint->applyHTTPSettings();
    EXPECT_TRUE(m_endpoint->httpError().has_value());
    other.close();
    ASSERT_TRUE(m_settings.setHTTPEnabled(true).has_value());
    m_endpoint->applyHTTPSettings();
    // Once the other server has closed, the same port can be taken. The error is cleared, and each
    // spy has seen one more change.
    EXPECT_EQ(m_endpoint->httpPort(), std::optional<quint16>(busy));
    EXPECT_FALSE(m_endpoint->httpError().has_value());
    EXPECT_EQ(errorChanges.size(), 2);
    EXPECT_EQ(portChanges.size(), 2);
}

TEST_F(HTTPEndpointTest, PortOutsideTheAllowedRangeMeansTheDefault)
{
    // Port 80 is not allowed, so the endpoint falls back to its default, which the test expects to
    // be 47800.
    ASSERT_TRUE(m_settings.setHTTPPort(80).has_value());
    m_endpoint->applyHTTPSettings();
    // That default may be in use by something else on the machine, in which case the test is
    // skipped rather than failed.
    if (m_endpoint->httpError()) {
        GTEST_SKIP() << "port 47800 is taken on this machine: "
                     << m_endpoint->httpError()->toStdString();
    }
    EXPECT_EQ(m_endpoint->httpPort(), std::optional<quint16>(47800));
    EXPECT_EQ(exchange("POST", clientHeaders(), initializeMessage()).status, 200);
}

TEST_F(HTTPEndpointTest, StopEndsSessionsAtOnce)
{
    const QString id = openSession();
    ASSERT_FALSE(id.isEmpty());
    // stop finishes sessions before it returns: unlike the other tests, the check below does not
    // wait.
    m_endpoint->stop();
    EXPECT_FALSE(m_endpoint->httpPort().has_value());
    EXPECT_TRUE(m_endpoint->httpSessionIDs().isEmpty());
    EXPECT_TRUE(allSessionsFinished());
}
