#pragma once

#include "HTTPTestClient.h"
#include "TestEnvironment.h"
#include "agents/MCPSettings.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "agents/mcp/MCPServerSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotimer.h>

// An endpoint with agents and HTTP access on, listening on a free port, whose sessions are real
// protocol sessions with one tool "echo" (answers its "text" argument after "delayMs").
class HTTPEndpointTest : public ::testing::Test
{
protected:
    static constexpr const char* token =
        "0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9";

    struct Shared
    {
        QList<QPointer<MCPServerSession>> sessions;
        bool failServe = false;
        bool refuseInitialize = false;
        int callsStarted = 0;
        int callsFinished = 0;
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_settings.setEnabled(true).has_value());
        ASSERT_TRUE(m_settings.setHTTPEnabled(true).has_value());
        m_endpoint = makeEndpoint();
        // The settings take no port 0: a port that was free a moment ago, and another one should
        // something else on the machine take it in between.
        for (int attempt = 0; attempt < 5 && !m_endpoint->httpPort(); ++attempt) {
            ASSERT_TRUE(m_settings.setHTTPPort(freePort()).has_value());
            m_endpoint->applyHTTPSettings();
        }
        ASSERT_TRUE(m_endpoint->httpPort().has_value()) << m_endpoint->httpError()->toStdString();
    }

    [[nodiscard]] std::unique_ptr<MCPHTTPEndpoint> makeEndpoint()
    {
        return std::make_unique<MCPHTTPEndpoint>(
            m_settings, []() -> QCoro::Task<QString> { co_return QString::fromLatin1(token); },
            [shared = m_shared](MCPTransport* transport) { return serve(shared, transport); });
    }

    // What the agent service does for a session, with a trivial catalogue.
    static std::expected<void, MCPStartError> serve(std::shared_ptr<Shared> shared,
                                                    MCPTransport* transport)
    {
        if (shared->failServe)
            return std::unexpected(MCPStartError{MCPStartError::Kind::transportClosed});
        auto* session = new MCPServerSession(
            MCPServerInfo{QStringLiteral("orvane-deploy"), QStringLiteral("1.0"),
                          QStringLiteral("Orvane Deploy"), QString()});
        session->setInitializeHook(
            [shared](const MCPClientInfo&) -> std::expected<void, JSONRPCError> {
                if (shared->refuseInitialize)
                    return std::unexpected(JSONRPCError{JSONRPCError::InternalError,
                                                        QStringLiteral("agents are off")});
                return {};
            });
        session->setToolsListHandler([]() -> QCoro::Task<QList<MCPToolDescriptor>> {
            co_return QList<MCPToolDescriptor>{MCPToolDescriptor{
                QStringLiteral("echo"), QStringLiteral("Answers its text."),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}}, true}};
        });
        session->setToolsCallHandler(
            [shared](const QString&, const QJsonObject& arguments) -> QCoro::Task<MCPToolResult> {
                ++shared->callsStarted;
                const int delay = arguments.value(QStringLiteral("delayMs")).toInt();
                if (delay > 0)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
                ++shared->callsFinished;
                co_return MCPToolResult{arguments.value(QStringLiteral("text")).toString(),
                                        std::nullopt, false};
            });
        if (auto started = session->start(transport); !started) {
            delete session;
            return std::unexpected(started.error());
        }
        QObject::connect(session, &MCPServerSession::finished, session, [session, transport] {
            session->deleteLater();
            transport->deleteLater();
        });
        shared->sessions.append(session);
        return {};
    }

    [[nodiscard]] quint16 port() const { return m_endpoint->httpPort().value_or(0); }

    [[nodiscard]] static QByteArray message(const QJsonValue& id, const QString& method,
                                            const QJsonObject& params = {})
    {
        QJsonObject object{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                           {QStringLiteral("method"), method}};
        if (!id.isUndefined())
            object.insert(QStringLiteral("id"), id);
        if (!params.isEmpty())
            object.insert(QStringLiteral("params"), params);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    [[nodiscard]] static QByteArray initializeMessage()
    {
        return message(1, QStringLiteral("initialize"),
                       {{QStringLiteral("protocolVersion"), QStringLiteral("2025-06-18")},
                        {QStringLiteral("capabilities"), QJsonObject()},
                        {QStringLiteral("clientInfo"),
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("test-client")},
                                     {QStringLiteral("version"), QStringLiteral("1")}}}});
    }

    // The headers an official client sends with a POST, then `extra` (lines ending in CR LF).
    [[nodiscard]] static QByteArray clientHeaders(const QByteArray& extra = {})
    {
        return QByteArray("Authorization: Bearer ") + token
               + "\r\nAccept: application/json, text/event-stream\r\n"
                 "Content-Type: application/json\r\n"
               + extra;
    }

    // Sends one request and checks what every answer must be: a JSON body, or none.
    [[nodiscard]] HTTPReply exchange(const QByteArray& method, const QByteArray& headerLines,
                                     const QByteArray& body = {})
    {
        HTTPReply reply = httpExchange(port(), buildRequest(method, "/mcp", headerLines, body));
        if (!reply.body.isEmpty()) {
            EXPECT_EQ(reply.headers.value(QStringLiteral("Content-Type")),
                      QStringLiteral("application/json"));
            EXPECT_FALSE(QJsonDocument::fromJson(reply.body).isNull()) << reply.body.toStdString();
        }
        return reply;
    }

    [[nodiscard]] static QByteArray sessionLine(const QString& id,
                                                const char* name = "MCP-Session-Id")
    {
        return QByteArray(name) + ": " + id.toUtf8() + "\r\n";
    }

    // initialize and notifications/initialized; the new session's id.
    [[nodiscard]] QString openSession()
    {
        const HTTPReply init = exchange("POST", clientHeaders(), initializeMessage());
        EXPECT_EQ(init.status, 200) << init.body.toStdString();
        const QString id = init.headers.value(QStringLiteral("MCP-Session-Id")).value_or(QString());
        EXPECT_FALSE(id.isEmpty());
        const HTTPReply initialized =
            exchange("POST", clientHeaders(sessionLine(id)),
                     message(QJsonValue::Undefined, QStringLiteral("notifications/initialized")));
        EXPECT_EQ(initialized.status, 202);
        return id;
    }

    [[nodiscard]] static QJsonObject json(const HTTPReply& reply)
    {
        return QJsonDocument::fromJson(reply.body).object();
    }

    [[nodiscard]] static QString errorMessage(const HTTPReply& reply)
    {
        return json(reply)
            .value(QStringLiteral("error"))
            .toObject()
            .value(QStringLiteral("message"))
            .toString();
    }

    [[nodiscard]] bool allSessionsFinished() const
    {
        for (const QPointer<MCPServerSession>& session : m_shared->sessions)
            if (session && !session->isFinished())
                return false;
        return true;
    }

    TestEnvironment m_env;
    MCPSettings m_settings;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::unique_ptr<MCPHTTPEndpoint> m_endpoint;
};
