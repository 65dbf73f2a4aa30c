#include "agents/MCPSettings.h"

#include "HTTPTestClient.h"
#include "HeadlessProcess.h"
#include "TestEnvironment.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

constexpr int deadlineMs = 20000;

// Runs `--http-token` to its end; what it printed on standard output, or nothing on a failure.
QString printedToken()
{
    HeadlessProcess command({QStringLiteral("--http-token")});
    if (!command.waitForEnd())
        return {};
    EXPECT_EQ(command.process().exitCode(), 0) << command.errorOutput().toStdString();
    return command.standardOutput();
}

bool isTokenLine(const QString& text)
{
    static const QRegularExpression token(QStringLiteral("\\A[0-9a-f]{64}\\n\\z"));
    return token.match(text).hasMatch();
}

// The runtime folder cannot be made when a file stands where it goes; without a Secret Service
// either, the token can only be kept in memory.
void leaveNowhereToKeepTheToken(const TestEnvironment& environment)
{
    writeFile(environment.root() + QStringLiteral("/runtime/Brevant"), "not a folder");
}

HTTPReply initialize(quint16 port, const QString& token)
{
    return httpExchange(
        port,
        buildRequest(
            "POST", "/mcp",
            "Content-Type: application/json\r\nAccept: application/json, text/event-stream\r\n"
            "Authorization: Bearer "
                + token.toLatin1() + "\r\n",
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"probe","version":"1"}}})"));
}

// Runs under a private bus without a Secret Service: the token lives in the runtime folder.
TEST(HTTPTokenCommand, PrintsTheSameTokenEveryTime)
{
    TestEnvironment environment;
    QStringList printed;
    for (int run = 0; run < 2; ++run) {
        HeadlessProcess program({QStringLiteral("--http-token")});
        ASSERT_TRUE(program.waitForEnd());
        ASSERT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
        printed.append(program.standardOutput());
    }
    EXPECT_TRUE(isTokenLine(printed.at(0))) << printed.at(0).toStdString();
    EXPECT_EQ(printed.at(0), printed.at(1));
}

TEST(HTTPTokenCommand, WithoutARunningCopyATokenKeptNowhereIsNotPrinted)
{
    TestEnvironment environment;
    leaveNowhereToKeepTheToken(environment);
    HeadlessProcess command({QStringLiteral("--http-token")});
    ASSERT_TRUE(command.waitForEnd());
    EXPECT_EQ(command.process().exitCode(), 1);
    EXPECT_EQ(command.standardOutput(), QString());
    EXPECT_TRUE(command.errorOutput().contains(QStringLiteral("start Orvane Deploy")))
        << command.errorOutput().toStdString();
}

struct RunningCase
{
    const char* name;
    bool memoryOnly;
    // The kind of program that runs: windowless, or with its windows.
    QStringList arguments;
};

class HTTPTokenOfARunningCopy : public testing::TestWithParam<RunningCase>
{
protected:
    TestEnvironment environment;
};

TEST_P(HTTPTokenOfARunningCopy, IsTheTokenItsEndpointAccepts)
{
    if (GetParam().memoryOnly)
        leaveNowhereToKeepTheToken(environment);
    const quint16 port = freePort();
    MCPSettings settings;
    ASSERT_TRUE(settings.setEnabled(true));
    ASSERT_TRUE(settings.setHTTPEnabled(true));
    ASSERT_TRUE(settings.setHTTPPort(port));
    HeadlessProcess program(GetParam().arguments);
    ASSERT_TRUE(waitUntil(applicationNameIsOwned, deadlineMs))
        << program.errorOutput().toStdString();
    // Listening once a request gets any answer.
    ASSERT_TRUE(waitUntil([&] { return initialize(port, QString()).status == 401; }, deadlineMs))
        << program.errorOutput().toStdString();

    const QString printed = printedToken();
    ASSERT_TRUE(isTokenLine(printed)) << printed.toStdString();
    const HTTPReply accepted = initialize(port, printed.trimmed());
    EXPECT_EQ(accepted.status, 200) << accepted.body.toStdString();
    EXPECT_EQ(printedToken(), printed);

    program.process().terminate();
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Storage, HTTPTokenOfARunningCopy,
                         testing::Values(RunningCase{"RuntimeFile", false, {"--headless"}},
                                         RunningCase{"MemoryOnly", true, {"--headless"}},
                                         RunningCase{"MemoryOnlyWindowed", true, {}}),
                         [](const testing::TestParamInfo<RunningCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
