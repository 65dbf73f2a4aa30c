#include "agents/mcp/JsonRpcResponse.h"
#include "agents/mcp/McpProtocolVersion.h"
#include "agents/mcp/McpToolResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(JsonRpcValues, StrictResponseShape)
{
    struct Case
    {
        const char* json;
        bool valid;
    };
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"result":{}})", true},
        {R"({"jsonrpc":"2.0","id":"a","error":{"code":-32601,"message":"Method not found"}})",
         true},
        {R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})", true},
        {R"({"jsonrpc":"2.0","id":null,"result":{}})", false},
        {R"({"jsonrpc":"2.0","id":1,"result":{},"error":{"code":1,"message":"m"}})", false},
        {R"({"jsonrpc":"2.0","id":1,"result":{},"extra":1})", false},
        {R"({"jsonrpc":"2.0","id":1,"result":[]})", false},
        {R"({"jsonrpc":"2.0","result":{}})", false},
        {R"({"jsonrpc":"2.0","id":1.5,"result":{}})", false},
        {R"({"jsonrpc":"2.0","id":1,"error":{"code":1.5,"message":"m"}})", false},
        {R"({"id":1,"result":{}})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonRpcResponse::fromJson(object(c.json)).has_value(), c.valid) << c.json;
}

TEST(JsonRpcValues, ResponsesRoundTrip)
{
    const JsonRpcResponse responses[] = {
        JsonRpcResponse::success(0, QJsonObject{{QStringLiteral("tools"), QJsonArray()}}),
        JsonRpcResponse::failure(QJsonValue(), JsonRpcError::invalidRequest(QStringLiteral("x"))),
        JsonRpcResponse::failure(QStringLiteral("7"),
                                 JsonRpcError{-32000, QStringLiteral("closed")}),
    };
    for (const JsonRpcResponse& response : responses)
        EXPECT_EQ(JsonRpcResponse::fromJson(QJsonDocument::fromJson(response.toBytes()).object()),
                  response);
}

TEST(JsonRpcValues, ToolResultShape)
{
    const McpToolResult success{QStringLiteral("ok"), std::nullopt, false};
    EXPECT_EQ(success.toJson(), object(R"({"content":[{"type":"text","text":"ok"}]})"));
    const McpToolResult failure{QStringLiteral("bad"), QJsonObject{{QStringLiteral("n"), 1}}, true};
    EXPECT_EQ(
        failure.toJson(),
        object(
            R"({"content":[{"type":"text","text":"bad"}],"structuredContent":{"n":1},"isError":true})"));
    EXPECT_EQ(McpToolResult::fromJson(failure.toJson()), failure);
    EXPECT_EQ(McpToolResult::fromJson(success.toJson()), success);
    EXPECT_FALSE(McpToolResult::fromJson(object(R"({"content":[]})")));
}

TEST(JsonRpcValues, VersionNegotiation)
{
    EXPECT_EQ(McpProtocolVersion::negotiate(QStringLiteral("2024-11-05")),
              QStringLiteral("2024-11-05"));
    EXPECT_EQ(McpProtocolVersion::negotiate(QStringLiteral("2026-01-01")),
              QStringLiteral("2025-11-25"));
    EXPECT_EQ(McpProtocolVersion::negotiate(QString()), QStringLiteral("2025-11-25"));
}
