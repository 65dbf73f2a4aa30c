#include "core/Paths.h"
#include "core/RunningRegistry.h"

#include "ChildGroup.h"
#include "HeadlessProcess.h"
#include "ProgramAgent.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using testing::HasSubstr;

constexpr int deadlineMs = 20000;

QByteArray line(const QJsonObject& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject request(int id, const QString& method, const QJsonObject& params)
{
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), id},
            {QStringLiteral("method"), method},
            {QStringLiteral("params"), params}};
}

QJsonObject startCall(int id, int waitSeconds)
{
    return request(id, QStringLiteral("tools/call"),
                   {{QStringLiteral("name"), QStringLiteral("start_app")},
                    {QStringLiteral("arguments"),
                     QJsonObject{{QStringLiteral("app"), QStringLiteral("web")},
                                 {QStringLiteral("wait_seconds"), waitSeconds}}}});
}

// The headless program with one app, "web", that agents may start without asking anyone.
class HeadlessWithAnApp : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString folder = environment.root() + QStringLiteral("/web");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QJsonObject web{{QStringLiteral("id"), QStringLiteral("web")},
                              {QStringLiteral("name"), QStringLiteral("web")},
                              {QStringLiteral("folder"), folder},
                              {QStringLiteral("command"), QStringLiteral("sleep 300")},
                              {QStringLiteral("envFiles"), QJsonArray()},
                              {QStringLiteral("notes"), QString()}};
        writeFile(Paths::appsFile(),
                  QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                            {QStringLiteral("apps"), QJsonArray{web}}})
                      .toJson());
        writeFile(Paths::preferencesFile(),
                  R"({"mcpEnabled": true, "mcpAllowControl": true, "mcpConfirmControl": false})");
    }

    TestEnvironment environment;
};

TEST_F(HeadlessWithAnApp, AHangUpStopsTheAppsAndQuits)
{
    HeadlessProcess program;
    ProgramAgent agent;
    ASSERT_TRUE(agent.isConnected()) << program.errorOutput().toStdString();
    EXPECT_EQ(agent.callAfterInitialize(QStringLiteral("start_app"),
                                        {{QStringLiteral("app"), QStringLiteral("web")},
                                         {QStringLiteral("wait_seconds"), 1}}),
              QStringLiteral("web started and is running."));
    const QList<RunningRecord> started = RunningRegistry(Paths::runningFile()).load();
    ASSERT_EQ(started.size(), 1);
    ASSERT_GT(liveGroupMembers(started[0].pgid), 0);

    ::kill(static_cast<pid_t>(program.process().processId()), SIGHUP);
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
    EXPECT_EQ(liveGroupMembers(started[0].pgid), 0);
    EXPECT_TRUE(RunningRegistry(Paths::runningFile()).load().isEmpty());
}

// An agent client that sends its last request and ends its input at once still reads every
// answer: the relay half-closes the socket, and the program finishes what is under way first.
TEST_F(HeadlessWithAnApp, AnAgentThatStopsSendingStillGetsTheAnswersUnderWay)
{
    HeadlessProcess program;
    ASSERT_TRUE(programAnswersOnSocket()) << program.errorOutput().toStdString();

    HeadlessProcess relay({QStringLiteral("--mcp-relay")});
    relay.process().write(
        line(request(1, QStringLiteral("initialize"),
                     {{QStringLiteral("protocolVersion"), QStringLiteral("2025-06-18")},
                      {QStringLiteral("capabilities"), QJsonObject()},
                      {QStringLiteral("clientInfo"),
                       QJsonObject{{QStringLiteral("name"), QStringLiteral("one-shot")},
                                   {QStringLiteral("version"), QStringLiteral("1")}}}}))
        + line({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                {QStringLiteral("method"), QStringLiteral("notifications/initialized")}})
        + line(startCall(2, 2)));
    relay.process().closeWriteChannel();
    ASSERT_TRUE(relay.waitForEnd(deadlineMs));
    EXPECT_EQ(relay.process().exitCode(), 0) << relay.errorOutput().toStdString();

    const QList<QString> answers = relay.standardOutput().split(QLatin1Char('\n'));
    ASSERT_EQ(answers.size(), 3) << relay.standardOutput().toStdString();
    const QJsonObject started = QJsonDocument::fromJson(answers[1].toUtf8()).object();
    EXPECT_EQ(started.value(QStringLiteral("id")).toInt(), 2);
    EXPECT_EQ(resultText(started), QStringLiteral("web started and is running."));

    program.process().terminate();
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
}

} // namespace
