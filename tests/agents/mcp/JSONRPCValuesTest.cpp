#include "agents/mcp/JSONRPCResponse.h"
#include "agents/mcp/MCPProtocolVersion.h"
#include "agents/mcp/MCPToolResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(JSONRPCValues, StrictResponseShape)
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
        EXPECT_EQ(JSONRPCResponse::fromJSON(object(c.json)).has_value(), c.valid) << c.json;
}

TEST(JSONRPCValues, ResponsesRoundTrip)
{
    const JSONRPCResponse responses[] = {
        JSONRPCResponse::success(0, QJsonObject{{QStringLiteral("tools"), QJsonArray()}}),
        JSONRPCResponse::failure(QJsonValue(), JSONRPCError::invalidRequest(QStringLiteral("x"))),
        JSONRPCResponse::failure(QStringLiteral("7"),
                                 JSONRPCError{-32000, QStringLiteral("closed")}),
    };
    for (const JSONRPCResponse& response : responses)
        EXPECT_EQ(JSONRPCResponse::fromJSON(QJsonDocument::fromJson(response.toBytes()).object()),
                  response);
}

TEST(JSONRPCValues, ToolResultShape)
{
    const MCPToolResult success{QStringLiteral("ok"), std::nullopt, false};
    EXPECT_EQ(success.toJSON(), object(R"({"content":[{"type":"text","text":"ok"}]})"));
    const MCPToolResult failure{QStringLiteral("bad"), QJsonObject{{QStringLiteral("n"), 1}}, true};
    EXPECT_EQ(
        failure.toJSON(),
        object(
            R"({"content":[{"type":"text","text":"bad"}],"structuredContent":{"n":1},"isError":true})"));
    EXPECT_EQ(MCPToolResult::fromJSON(failure.toJSON()), failure);
    EXPECT_EQ(MCPToolResult::fromJSON(success.toJSON()), success);
    EXPECT_FALSE(MCPToolResult::fromJSON(object(R"({"content":[]})")));
}

TEST(JSONRPCValues, VersionNegotiation)
{
    EXPECT_EQ(MCPProtocolVersion::negotiate(QStringLiteral("2024-11-05")),
              QStringLiteral("2024-11-05"));
    EXPECT_EQ(MCPProtocolVersion::negotiate(QStringLiteral("2026-01-01")),
              QStringLiteral("2025-11-25"));
    EXPECT_EQ(MCPProtocolVersion::negotiate(QString()), QStringLiteral("2025-11-25"));
}
