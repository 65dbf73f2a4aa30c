#pragma once

#include "McpMemoryTransport.h"
#include "McpTestClient.h"
#include "agents/mcp/McpServerSession.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

// A session on one end of an in-memory pair and a test client on the other, with an echo tool:
// "tools/call" answers name + " " + the compact arguments, flagged as an error for the name
// "fail", with the arguments as structured content. The initialize hook refuses a client named
// "refused".
struct McpSessionHarness
{
    McpMemoryTransport::Pair ends = McpMemoryTransport::createPair();
    McpServerSession session{McpServerInfo{QStringLiteral("orvane-deploy"), QStringLiteral("9.9"),
                                           QStringLiteral("Orvane Deploy"),
                                           QStringLiteral("Use list_apps first.")}};
    McpTestClient client{ends.first.get()};

    McpSessionHarness()
    {
        session.setInitializeHook(
            [](const McpClientInfo& info) -> std::expected<void, JsonRpcError> {
                if (info.name == QStringLiteral("refused"))
                    return std::unexpected(JsonRpcError{-32603, QStringLiteral("Agents are off.")});
                return {};
            });
        session.setToolsListHandler([]() -> QCoro::Task<QList<McpToolDescriptor>> {
            co_return QList<McpToolDescriptor>{
                {QStringLiteral("echo"), QStringLiteral("Echoes its arguments."),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}}, true}};
        });
        session.setToolsCallHandler([](const QString& name,
                                       const QJsonObject& arguments) -> QCoro::Task<McpToolResult> {
            co_return McpToolResult{
                name + QLatin1Char(' ') +
                    QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)),
                QJsonObject{{QStringLiteral("args"), arguments}}, name == QStringLiteral("fail")};
        });
        EXPECT_TRUE(session.start(ends.second.get()));
    }
};
