#include "core/Paths.h"

#include "FakeStatusNotifierWatcher.h"
#include "HeadlessProcess.h"
#include "ProgramAgent.h"
#include "TestEnvironment.h"
#include "VirtualDisplay.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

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

struct BackgroundCase
{
    const char* name;
    // A tray host is on the session bus to show the program's icon.
    bool trayHost;
};

class BackgroundStart : public testing::TestWithParam<BackgroundCase>
{
};

// The program started in the background on a real X server: with the icon in a tray it stays out
// of sight; without a tray to show the icon (stock GNOME) it opens its window, so that it never
// runs with nothing on screen.
TEST_P(BackgroundStart, OpensTheWindowOnlyWhereNoTrayShowsTheIcon)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    std::optional<FakeStatusNotifierWatcher> trayHost;
    if (GetParam().trayHost) {
        trayHost.emplace();
        ASSERT_TRUE(trayHost->registered());
    }
    TestEnvironment environment;
    environment.set("QT_QPA_PLATFORM", "xcb");
    environment.set("DISPLAY", display.name().toLatin1());
    environment.set("WAYLAND_DISPLAY", std::nullopt);
    // Qt's own desktop integration, whatever desktop runs the tests.
    environment.set("XDG_CURRENT_DESKTOP", std::nullopt);
    environment.set("QT_QPA_PLATFORMTHEME", std::nullopt);
    HeadlessProcess program(QStringList{QStringLiteral("--background")});
    ASSERT_TRUE(waitUntil(applicationNameIsOwned, deadlineMs))
        << program.errorOutput().toStdString();

    if (GetParam().trayHost) {
        EXPECT_TRUE(waitUntil([&] { return !trayHost->registeredItems().isEmpty(); }, deadlineMs))
            << "the icon never reached the tray";
        // The window, when there is one, is shown in the same step as the socket starts serving.
        ASSERT_TRUE(programAnswersOnSocket()) << program.errorOutput().toStdString();
        EXPECT_FALSE(display.showsWindow(QStringLiteral("Orvane Deploy")));
    } else {
        EXPECT_TRUE(waitUntil([&] { return display.showsWindow(QStringLiteral("Orvane Deploy")); },
                              deadlineMs));
    }
    program.process().terminate();
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, BackgroundStart,
                         testing::Values(BackgroundCase{"WithATray", true},
                                         BackgroundCase{"WithoutATray", false}),
                         [](const testing::TestParamInfo<BackgroundCase>& param) {
                             return std::string(param.param.name);
                         });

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
