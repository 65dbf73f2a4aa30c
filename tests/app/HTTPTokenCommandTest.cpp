#include "HeadlessProcess.h"
#include "TestEnvironment.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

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
    static const QRegularExpression token(QStringLiteral("\\A[0-9a-f]{64}\\n\\z"));
    EXPECT_TRUE(token.match(printed.at(0)).hasMatch()) << printed.at(0).toStdString();
    EXPECT_EQ(printed.at(0), printed.at(1));
}

} // namespace
