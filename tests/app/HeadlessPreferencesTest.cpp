#include "core/Paths.h"

#include "HTTPTestClient.h"
#include "HeadlessProcess.h"
#include "ProgramAgent.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int deadlineMs = 20000;
// Longer than the watcher's quiet period and the program's reaction to it.
constexpr int settleMs = 1500;

bool portAnswers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(1000);
}

QByteArray agentSettings(bool httpEnabled, quint16 port, bool allowControl = false)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("mcpEnabled"), true},
                                     {QStringLiteral("mcpHTTPEnabled"), httpEnabled},
                                     {QStringLiteral("mcpHTTPPort"), port},
                                     {QStringLiteral("mcpAllowControl"), allowControl}})
        .toJson();
}

// As an editor that saves by writing a new file and renaming it over the old one.
void replaceByRename(const QString& path, const QByteArray& bytes)
{
    const QString saved = path + QStringLiteral("~new");
    writeFile(saved, bytes);
    ASSERT_EQ(
        std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(path).constData()), 0);
}

// As an editor that writes the file where it is.
void writeInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class HTTPClient
{
public:
    HTTPClient(quint16 port, QByteArray token)
        : m_port(port)
        , m_token(std::move(token))
    {}

    // initialize; the new session's id, empty on failure.
    [[nodiscard]] QString openSession() const
    {
        const HTTPReply reply =
            post({}, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
                     R"("2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})");
        return reply.status == 200
                   ? reply.headers.value(QStringLiteral("MCP-Session-Id")).value_or(QString())
                   : QString();
    }

    // The HTTP status of a ping in the session.
    [[nodiscard]] int ping(const QString& session) const
    {
        return post("MCP-Session-Id: " + session.toUtf8() + "\r\n",
                    R"({"jsonrpc":"2.0","id":2,"method":"ping"})")
            .status;
    }

private:
    [[nodiscard]] HTTPReply post(const QByteArray& extra, const QByteArray& body) const
    {
        return httpExchange(m_port, buildRequest("POST", "/mcp",
                                                 "Authorization: Bearer " + m_token
                                                     + "\r\nAccept: application/json, "
                                                       "text/event-stream\r\nContent-Type: "
                                                       "application/json\r\n"
                                                     + extra,
                                                 body));
    }

    quint16 m_port;
    QByteArray m_token;
};

TEST(HeadlessPreferences, HandEditsStartMoveAndStopTheHTTPListener)
{
    TestEnvironment environment;
    const QString preferences = Paths::preferencesFile();
    writeFile(preferences, agentSettings(false, 47800));
    HeadlessProcess program;
    ASSERT_TRUE(programAnswersOnSocket()) << program.errorOutput().toStdString();
    const quint16 first = freePort();
    quint16 second = freePort();
    while (second == first)
        second = freePort();

    replaceByRename(preferences, agentSettings(true, first));
    ASSERT_TRUE(waitUntil([&] { return portAnswers(first); }, deadlineMs))
        << program.errorOutput().toStdString();

    HeadlessProcess tokenCommand({QStringLiteral("--http-token")});
    ASSERT_TRUE(tokenCommand.waitForEnd(deadlineMs));
    const HTTPClient client(first, tokenCommand.standardOutput().trimmed().toLatin1());
    const QString session = client.openSession();
    ASSERT_FALSE(session.isEmpty());

    // The three values written again, beside a change of another key: nothing to re-apply.
    writeInPlace(preferences, agentSettings(true, first, true));
    waitUntil([] { return false; }, settleMs);
    EXPECT_EQ(client.ping(session), 200);

    writeInPlace(preferences, agentSettings(true, second, true));
    EXPECT_TRUE(waitUntil([&] { return portAnswers(second) && !portAnswers(first); }, deadlineMs));

    replaceByRename(preferences, agentSettings(false, second, true));
    EXPECT_TRUE(waitUntil([&] { return !portAnswers(second); }, deadlineMs));

    program.process().terminate();
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
}

} // namespace
