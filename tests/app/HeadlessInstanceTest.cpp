#include "core/InstanceLock.h"
#include "core/Paths.h"

#include "HeadlessProcess.h"
#include "ProgramAgent.h"
#include "TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int deadlineMs = 20000;

// Copies of the program on one home, as on a server reached over SSH: no session bus at all, so
// the data folder's lock is the only thing that keeps a second copy out.
class HeadlessWithoutBus : public testing::Test
{
protected:
    void SetUp() override
    {
        environment.set("DBUS_SESSION_BUS_ADDRESS",
                        "unix:path=" + environment.root().toLocal8Bit() + "/no-bus");
    }

    TestEnvironment environment;
};

TEST_F(HeadlessWithoutBus, ASecondCopyEndsAtOnceNamingTheFirstWhichKeepsServing)
{
    HeadlessProcess first;
    ASSERT_TRUE(programAnswersOnSocket()) << first.errorOutput().toStdString();
    const std::string running = "Orvane Deploy is already running on the data folder "
                                + Paths::dataFolder().toStdString() + " (pid "
                                + std::to_string(first.process().processId()) + ").";

    // Whatever kind of application it would have become.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--headless")}, QStringList{QStringLiteral("--background")},
          QStringList{}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        HeadlessProcess second(arguments);
        ASSERT_TRUE(second.waitForEnd(deadlineMs));
        EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process().exitCode(), 1);
        EXPECT_THAT(second.errorOutput().toStdString(), HasSubstr(running));
    }

    // The relay and the token command never take the lock.
    HeadlessProcess relay({QStringLiteral("--mcp-relay")});
    relay.process().write(R"({"jsonrpc":"2.0","id":7,"method":"ping"})"
                          "\n");
    relay.process().closeWriteChannel();
    ASSERT_TRUE(relay.waitForEnd(deadlineMs));
    EXPECT_EQ(relay.process().exitCode(), 0) << relay.errorOutput().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(relay.standardOutput().toUtf8()).object(),
              QJsonDocument::fromJson(R"({"jsonrpc":"2.0","id":7,"result":{}})").object());
    HeadlessProcess token({QStringLiteral("--http-token")});
    ASSERT_TRUE(token.waitForEnd(deadlineMs));
    EXPECT_EQ(token.process().exitCode(), 0) << token.errorOutput().toStdString();
    static const QRegularExpression tokenLine(QStringLiteral("\\A[0-9a-f]{64}\\n\\z"));
    EXPECT_TRUE(tokenLine.match(token.standardOutput()).hasMatch());

    EXPECT_EQ(first.process().state(), QProcess::Running);
    EXPECT_TRUE(programAnswersOnSocket());
    first.process().terminate();
    ASSERT_TRUE(first.waitForEnd(deadlineMs));
    EXPECT_EQ(first.process().exitCode(), 0) << first.errorOutput().toStdString();
}

TEST_F(HeadlessWithoutBus, ACopyKilledOutrightLeavesNoLockBehind)
{
    HeadlessProcess first;
    ASSERT_TRUE(programAnswersOnSocket()) << first.errorOutput().toStdString();
    ASSERT_TRUE(InstanceLock::isHeld());
    ::kill(static_cast<pid_t>(first.process().processId()), SIGKILL);
    ASSERT_TRUE(first.waitForEnd(deadlineMs));
    EXPECT_FALSE(InstanceLock::isHeld());

    HeadlessProcess next;
    ASSERT_TRUE(programAnswersOnSocket()) << next.errorOutput().toStdString();
    EXPECT_EQ(next.process().state(), QProcess::Running);
    EXPECT_THAT(next.errorOutput().toStdString(), Not(HasSubstr("already running")));
    next.process().terminate();
    ASSERT_TRUE(next.waitForEnd(deadlineMs));
    EXPECT_EQ(next.process().exitCode(), 0) << next.errorOutput().toStdString();
}

} // namespace
