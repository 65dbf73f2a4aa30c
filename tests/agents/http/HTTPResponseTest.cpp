#include "agents/http/HTTPResponse.h"

#include <gtest/gtest.h>

TEST(HTTPResponse, DataHeadHasContentLengthAndConnectionClose)
{
    HTTPHeaders headers;
    headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    const HTTPResponse response = HTTPResponse::data("{\"a\":1}", headers);
    EXPECT_EQ(response.head(),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
              "Content-Length: 7\r\n\r\n");
}

TEST(HTTPResponse, AcceptedAndOkHaveNoBody)
{
    EXPECT_EQ(HTTPResponse::accepted().head(),
              "HTTP/1.1 202 Accepted\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(HTTPResponse::ok().head(),
              "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
}

TEST(HTTPResponse, ErrorBodiesAreCompactJSONRPCErrors)
{
    const HTTPResponse notFound =
        HTTPResponse::invalidRequest(404, QStringLiteral("Not found: use /mcp"));
    EXPECT_EQ(
        notFound.body(),
        R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid Request: Not found: use /mcp"},"id":null})");
    EXPECT_EQ(notFound.head(),
              "HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nConnection: close\r\n"
              "Content-Length: "
                  + QByteArray::number(notFound.body().size()) + "\r\n\r\n");

    const HTTPResponse closing = HTTPResponse::internalError(
        503, QStringLiteral("Orvane Deploy is closing"), QStringLiteral("abc-1"));
    EXPECT_EQ(
        closing.body(),
        R"({"jsonrpc":"2.0","error":{"code":-32603,"message":"Internal error: Orvane Deploy is closing"},"id":null})");
    EXPECT_TRUE(closing.head().startsWith("HTTP/1.1 503 Error\r\n"));
    EXPECT_EQ(closing.headers().value(QStringLiteral("mcp-session-id")), u"abc-1");

    const HTTPResponse quoted =
        HTTPResponse::error(500, -32000, QString::fromUtf8("say \"é\" /x\n"));
    EXPECT_EQ(
        quoted.body(),
        QByteArray(
            R"({"jsonrpc":"2.0","error":{"code":-32000,"message":"say \"é\" /x\n"},"id":null})"));
}

TEST(HTTPResponse, ReasonPhrases)
{
    const std::pair<int, const char*> table[] = {
        {200, "OK"},
        {202, "Accepted"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {415, "Unsupported Media Type"},
        {421, "Misdirected Request"},
        {431, "Request Header Fields Too Large"},
        {500, "Error"},
        {503, "Error"},
        {418, "Error"},
    };
    for (const auto& [code, phrase] : table)
        EXPECT_EQ(HTTPResponse::reasonPhrase(code), phrase) << code;
}

TEST(HTTPResponse, HeaderValuesCannotStartNewLines)
{
    HTTPHeaders headers;
    headers.set(QStringLiteral("MCP-Session-Id"), QStringLiteral("a\r\nSet-Cookie: x"));
    EXPECT_EQ(HTTPResponse::ok(headers).head(),
              "HTTP/1.1 200 OK\r\nMCP-Session-Id: a  Set-Cookie: x\r\nConnection: "
              "close\r\nContent-Length: 0\r\n\r\n");
}
