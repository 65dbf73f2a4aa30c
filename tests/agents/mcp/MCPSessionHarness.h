#pragma once

#include "MCPMemoryTransport.h"
#include "MCPTestClient.h"
#include "agents/mcp/MCPServerSession.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

// A session on one end of an in-memory pair and a test client on the other, with an echo tool:
// "tools/call" answers name + " " + the compact arguments, flagged as an error for the name
// "fail", with the arguments as structured content. The initialize hook refuses a client named
// "refused".
struct MCPSessionHarness
{
    MCPMemoryTransport::Pair ends = MCPMemoryTransport::createPair();
    MCPServerSession session{MCPServerInfo{QStringLiteral("orvane-deploy"), QStringLiteral("9.9"),
                                           QStringLiteral("Orvane Deploy"),
                                           QStringLiteral("Use list_apps first.")}};
    MCPTestClient client{ends.first.get()};

    MCPSessionHarness()
    {
        session.setInitializeHook(
            [](const MCPClientInfo& info) -> std::expected<void, JSONRPCError> {
                if (info.name == QStringLiteral("refused"))
                    return std::unexpected(JSONRPCError{-32603, QStringLiteral("Agents are off.")});
                return {};
            });
        session.setToolsListHandler([]() -> QCoro::Task<QList<MCPToolDescriptor>> {
            co_return QList<MCPToolDescriptor>{
                {QStringLiteral("echo"), QStringLiteral("Echoes its arguments."),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}}, true}};
        });
        session.setToolsCallHandler([](const QString& name,
                                       const QJsonObject& arguments) -> QCoro::Task<MCPToolResult> {
            co_return MCPToolResult{
                name + QLatin1Char(' ')
                    + QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)),
                QJsonObject{{QStringLiteral("args"), arguments}}, name == QStringLiteral("fail")};
        });
        EXPECT_TRUE(session.start(ends.second.get()));
    }
};
