#include "agents/http/HTTPRequestChecks.h"

#include <gtest/gtest.h>

using namespace HTTPRequestChecks;

TEST(HTTPRequestChecks, EndpointPathIgnoresOnlyTheQuery)
{
    EXPECT_TRUE(isEndpointPath(QStringLiteral("/mcp")));
    EXPECT_TRUE(isEndpointPath(QStringLiteral("/mcp?x=1")));
    EXPECT_TRUE(isEndpointPath(QStringLiteral("/mcp?")));
    for (const char* other :
         {"/mcp/", "/MCP", "/", "", "mcp", "/mcp#x", "/mcpx", "http://127.0.0.1/mcp"})
        EXPECT_FALSE(isEndpointPath(QString::fromLatin1(other))) << other;
}

TEST(HTTPRequestChecks, BearerTokenMustMatchExactly)
{
    const QString token =
        QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(isAuthorized(QStringLiteral("Bearer ") + token, token));
    QString lastDiffers = token;
    lastDiffers.back() = QLatin1Char('0');
    const QString rejected[] = {
        QStringLiteral("Bearer ") + lastDiffers,
        QStringLiteral("bearer ") + token,
        QStringLiteral("Bearer  ") + token,
        QStringLiteral("Bearer ") + token + QLatin1Char('0'),
        QStringLiteral("Bearer ") + token.chopped(1),
        token,
        QString(),
    };
    for (const QString& value : rejected)
        EXPECT_FALSE(isAuthorized(value, token)) << value.toStdString();
    EXPECT_FALSE(isAuthorized(std::nullopt, token));
}

TEST(HTTPRequestChecks, EmptyTokenAuthorizesNothing)
{
    EXPECT_FALSE(isAuthorized(QStringLiteral("Bearer "), QString()));
    EXPECT_FALSE(isAuthorized(QStringLiteral("Bearer"), QString()));
}

TEST(HTTPRequestChecks, OnlyLoopbackWebOriginsPass)
{
    EXPECT_TRUE(isAllowedOrigin(std::nullopt));
    for (const char* allowed :
         {"http://localhost", "http://localhost:3000", "https://127.0.0.1:8443",
          "http://[::1]:5173", "http://LOCALHOST:1", "https://[::1]"})
        EXPECT_TRUE(isAllowedOrigin(QString::fromLatin1(allowed))) << allowed;
    for (const char* refused :
         {"null", "", "http://example.com", "http://localhost.example.com", "http://127.0.0.2",
          "ftp://localhost", "file:///etc", "localhost", "ws://localhost:3000",
          "http://127.0.0.1.nip.io", "chrome-extension://abc"})
        EXPECT_FALSE(isAllowedOrigin(QString::fromLatin1(refused))) << refused;
}

TEST(HTTPRequestChecks, OnlyLoopbackHostNamesPassOnAnyPort)
{
    EXPECT_TRUE(isAllowedHost(std::nullopt));
    // Another port is a tunnel or a proxy in front of the listener: the name is what matters.
    for (const char* allowed :
         {"127.0.0.1", "127.0.0.1:47800", "localhost", "LocalHost:47800", "[::1]", "[::1]:47800",
          "localhost:80", "127.0.0.1:9000", "[::1]:65535", "localhost:0"})
        EXPECT_TRUE(isAllowedHost(QString::fromLatin1(allowed))) << allowed;
    for (const char* refused :
         {"", "evil.example", "evil.example:47800", "localhost:", "localhost:047800",
          "localhost:65536", "localhost:47800x", "localhost:+47800", "localhost.:47800",
          "localhost.evil.example:47800", "127.0.0.2:47800", "::1", "::1:47800", "[::1",
          "[::1]47800", "[::2]:47800", ":47800", "127.0.0.1:47800:1"})
        EXPECT_FALSE(isAllowedHost(QString::fromLatin1(refused))) << refused;
}
