#include "core/Paths.h"

#include "HeadlessProcess.h"
#include "TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int deadlineMs = 20000;

class WindowedModeSignal : public testing::TestWithParam<int>
{
};

// The real program with its windows, on the offscreen platform the tests run on. The end of the
// terminal that started it quits it as a SIGTERM does.
TEST_P(WindowedModeSignal, StartsWithItsWindowServesAgentsAndQuitsOnTheSignal)
{
    TestEnvironment environment;
    HeadlessProcess program(QStringList{});
    ASSERT_TRUE(waitUntil(applicationNameIsOwned, deadlineMs))
        << program.errorOutput().toStdString();
    EXPECT_TRUE(waitUntil([] { return QFile::exists(Paths::socketPath()); }, deadlineMs));

    ::kill(static_cast<pid_t>(program.process().processId()), GetParam());
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
    EXPECT_FALSE(applicationNameIsOwned());
    EXPECT_FALSE(QFile::exists(Paths::socketPath()));
}

INSTANTIATE_TEST_SUITE_P(Quits, WindowedModeSignal, testing::Values(SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

TEST(WindowedMode, ASecondLaunchAsksTheFirstToShowItsWindowAndEnds)
{
    TestEnvironment environment;
    HeadlessProcess first(QStringList{QStringLiteral("--background")});
    ASSERT_TRUE(waitUntil(applicationNameIsOwned, deadlineMs)) << first.errorOutput().toStdString();

    HeadlessProcess second(QStringList{});
    ASSERT_TRUE(second.waitForEnd(deadlineMs));
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.errorOutput().contains(QStringLiteral("asked to show its window")));
    // The first is still there, now with its window.
    EXPECT_EQ(first.process().state(), QProcess::Running);
    first.process().terminate();
    ASSERT_TRUE(first.waitForEnd(deadlineMs));
    EXPECT_EQ(first.process().exitCode(), 0) << first.errorOutput().toStdString();
}

struct DisplayCase
{
    const char* name;
    QStringList arguments;
    // The background start runs windowless; the ordinary one cannot.
    bool runs;
};

class WithoutDisplay : public testing::TestWithParam<DisplayCase>
{
};

TEST_P(WithoutDisplay, OnlyTheBackgroundStartRuns)
{
    TestEnvironment environment;
    environment.set("QT_QPA_PLATFORM", std::nullopt);
    environment.set("DISPLAY", std::nullopt);
    environment.set("WAYLAND_DISPLAY", std::nullopt);
    HeadlessProcess program(GetParam().arguments);
    if (!GetParam().runs) {
        ASSERT_TRUE(program.waitForEnd(deadlineMs));
        EXPECT_EQ(program.process().exitCode(), 2);
        EXPECT_TRUE(program.errorOutput().contains(QStringLiteral("no display")));
        EXPECT_FALSE(applicationNameIsOwned());
        return;
    }
    ASSERT_TRUE(waitUntil(applicationNameIsOwned, deadlineMs))
        << program.errorOutput().toStdString();
    program.process().terminate();
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, WithoutDisplay,
    testing::Values(DisplayCase{"Ordinary", {}, false},
                    DisplayCase{"Background", {QStringLiteral("--background")}, true}),
    [](const testing::TestParamInfo<DisplayCase>& param) { return std::string(param.param.name); });

} // namespace
