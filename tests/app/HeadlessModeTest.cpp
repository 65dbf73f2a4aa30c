#include "core/Paths.h"
#include "core/RunningRecord.h"
#include "core/RunningRegistry.h"

#include "ChildGroup.h"
#include "HeadlessProcess.h"
#include "TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int deadlineMs = 20000;

struct SignalCase
{
    const char* name;
    int signalNumber;
};

class HeadlessQuit : public testing::TestWithParam<SignalCase>
{
protected:
    TestEnvironment environment;
};

TEST_P(HeadlessQuit, StartsFindsOrphansAndQuitsCleanly)
{
    ChildGroup survivor(QStringLiteral("exec sleep 60"));
    const QString folder = environment.root();
    const RunningRecord live{QStringLiteral("web"),      survivor.pid(), survivor.pid(),
                             QStringLiteral("sleep 60"), folder,         survivor.spawnedAt()};
    const RunningRecord reused{
        QStringLiteral("api"),       survivor.pid(), survivor.pid(),
        QStringLiteral("npm start"), folder,         survivor.spawnedAt().addSecs(-3600)};
    RunningRegistry(Paths::runningFile()).save({live, reused});

    HeadlessProcess program;
    ASSERT_TRUE(waitUntil(applicationNameIsOwned, deadlineMs))
        << program.errorOutput().toStdString();
    // The orphan scan keeps the group that is still the one started and forgets the other.
    EXPECT_TRUE(waitUntil(
        [&] { return RunningRegistry(Paths::runningFile()).load() == QList<RunningRecord>{live}; },
        deadlineMs));

    ::kill(static_cast<pid_t>(program.process().processId()), GetParam().signalNumber);
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
    EXPECT_FALSE(applicationNameIsOwned());
    // Orphans are the user's to stop, never the quit's.
    EXPECT_FALSE(survivor.hasExited());
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessQuit,
                         testing::Values(SignalCase{"Terminate", SIGTERM},
                                         SignalCase{"Interrupt", SIGINT},
                                         SignalCase{"HangUp", SIGHUP}),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(HeadlessInstance, ASecondCopyAsksTheFirstToShowItselfAndEnds)
{
    TestEnvironment environment;
    HeadlessProcess first;
    ASSERT_TRUE(waitUntil(applicationNameIsOwned, deadlineMs)) << first.errorOutput().toStdString();

    HeadlessProcess second;
    ASSERT_TRUE(second.waitForEnd(deadlineMs));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.errorOutput().contains(QStringLiteral("already running")));
    EXPECT_TRUE(waitUntil(
        [&] {
            return first.errorOutput().contains(QStringLiteral("asked to show the main window"));
        },
        deadlineMs));
    EXPECT_EQ(first.process().state(), QProcess::Running);

    first.process().terminate();
    ASSERT_TRUE(first.waitForEnd(deadlineMs));
    EXPECT_EQ(first.process().exitCode(), 0);
}

// The background start shows no window and still serves agents from the start.
TEST(HeadlessBackground, TheBackgroundStartServesAgentsWithoutAWindow)
{
    TestEnvironment environment;
    HeadlessProcess program({QStringLiteral("--background")});
    ASSERT_TRUE(waitUntil(applicationNameIsOwned, deadlineMs))
        << program.errorOutput().toStdString();
    EXPECT_TRUE(waitUntil([] { return QFile::exists(Paths::socketPath()); }, deadlineMs));

    program.process().terminate();
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitCode(), 0) << program.errorOutput().toStdString();
    EXPECT_FALSE(QFile::exists(Paths::socketPath()));
}

struct ModeCase
{
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* says;
};

class ModesWithoutWindows : public testing::TestWithParam<ModeCase>
{
};

TEST_P(ModesWithoutWindows, SayWhatToDoInsteadAndEnd)
{
    TestEnvironment environment;
    HeadlessProcess program(GetParam().arguments);
    ASSERT_TRUE(program.waitForEnd(deadlineMs));
    EXPECT_EQ(program.process().exitCode(), GetParam().exitCode);
    const QString output = program.errorOutput() + program.standardOutput();
    EXPECT_TRUE(output.contains(QString::fromUtf8(GetParam().says))) << output.toStdString();
    EXPECT_FALSE(applicationNameIsOwned());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModesWithoutWindows,
    testing::Values(ModeCase{"Unknown", {QStringLiteral("--bogus")}, 2, "unknown option --bogus"},
                    ModeCase{"Mixed",
                             {QStringLiteral("--headless"), QStringLiteral("--http-token")},
                             2,
                             "cannot be combined"},
                    ModeCase{"Version", {QStringLiteral("--version")}, 0, "orvane-deploy "}),
    [](const testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.name); });

} // namespace
