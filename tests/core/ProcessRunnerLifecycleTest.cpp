#include "RunnerProbe.h"
#include "TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

using Termination = ProcessRunner::Termination;
using namespace std::chrono_literals;

TEST(ProcessRunnerLifecycle, ReportsHowTheShellEnded)
{
    TestEnvironment env;
    const std::pair<const char*, Termination> cases[] = {
        {"exit 3", Termination::exited(3)},
        {"true", Termination::exited(0)},
        {"kill -9 $$", Termination::signaled(SIGKILL)},
    };
    for (const auto& [command, expected] : cases) {
        auto probe = RunnerProbe::create();
        ASSERT_TRUE(probe->start(QString::fromUtf8(command)));
        ASSERT_TRUE(probe->waitForExit());
        EXPECT_EQ(probe->termination(), expected) << command;
    }
}

TEST(ProcessRunnerLifecycle, ACommandTheShellCannotRunIsAnExitNotAStartFailure)
{
    TestEnvironment env;
    auto probe = RunnerProbe::create();
    ASSERT_TRUE(probe->start(QStringLiteral("no-such-command-anywhere")));
    ASSERT_TRUE(probe->waitForExit());
    EXPECT_EQ(probe->termination(), Termination::exited(127));
    ASSERT_FALSE(probe->err().isEmpty());
    EXPECT_TRUE(probe->err().join(u'\n').contains(QStringLiteral("no-such-command-anywhere")));
}

TEST(ProcessRunnerLifecycle, SpawnFailuresCarryTheSystemError)
{
    TestEnvironment env;
    const int before = openDescriptorCount();
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/bin/sh"), env.root() + QStringLiteral("/gone")}, // folder missing
        {env.root() + QStringLiteral("/bin/zsh"), QStringLiteral("/tmp")}, // shell missing
    };
    for (const auto& [shell, folder] : cases) {
        auto probe = RunnerProbe::create();
        const auto runner = probe->start(QStringLiteral("echo never"), shell, folder);
        ASSERT_FALSE(runner);
        EXPECT_EQ(runner.error(), ProcessRunnerError::spawnFailed(ENOENT));
        EXPECT_EQ(runner.error().description(),
                  QStringLiteral("Impossibile avviare il processo: ")
                      + QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    EXPECT_EQ(openDescriptorCount(), before);
    EXPECT_EQ(ProcessRunnerError::pipeFailed(EMFILE).description(),
              QStringLiteral("Impossibile creare i canali di output: ")
                  + QString::fromLocal8Bit(std::strerror(EMFILE)));
}

TEST(ProcessRunnerLifecycle, LeavesNoDescriptorOpenAfterTheEnd)
{
    TestEnvironment env;
    const int before = openDescriptorCount();
    auto probe = RunnerProbe::create();
    {
        auto runner = probe->start(QStringLiteral("echo hi; echo ho >&2"));
        ASSERT_TRUE(runner);
        ASSERT_TRUE(probe->waitForExit());
    }
    // The readers close their ends before the waiter reports the exit.
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST(ProcessRunnerLifecycle, TheShellLeadsItsOwnGroup)
{
    TestEnvironment env;
    auto probe = RunnerProbe::create();
    auto runner = probe->start(QStringLiteral("echo ready; sleep 30"));
    ASSERT_TRUE(runner);
    ASSERT_TRUE(probe->waitForOut(QStringLiteral("ready")));
    const pid_t pid = (*runner)->pid();
    EXPECT_EQ(getpgid(pid), pid);
    EXPECT_EQ(getsid(pid), pid);
    (*runner)->terminate(5s);
    ASSERT_TRUE(probe->waitForExit());
    EXPECT_EQ(probe->termination(), Termination::signaled(SIGTERM));
}

TEST(ProcessRunnerLifecycle, TerminateKillsAGroupThatIgnoresSigterm)
{
    TestEnvironment env;
    auto probe = RunnerProbe::create();
    // The ignored SIGTERM is inherited by sleep too.
    auto runner = probe->start(QStringLiteral("trap '' TERM; echo ready; sleep 30; echo survived"));
    ASSERT_TRUE(runner);
    ASSERT_TRUE(probe->waitForOut(QStringLiteral("ready")));
    const auto terminatedAt = RunnerProbe::Clock::now();
    (*runner)->terminate(300ms);
    ASSERT_TRUE(probe->waitForExit());
    EXPECT_EQ(probe->termination(), Termination::signaled(SIGKILL));
    EXPECT_GE(probe->exitTime() - terminatedAt, 300ms);
    EXPECT_FALSE(probe->out().contains(QStringLiteral("survived")));
    const pid_t pid = (*runner)->pid();
    EXPECT_TRUE(waitUntil([pid] { return kill(-pid, 0) < 0 && errno == ESRCH; }, 10000));
}

TEST(ProcessRunnerLifecycle, ABackgroundChildDelaysTheExitReportButKeepsWriting)
{
    TestEnvironment env;
    auto probe = RunnerProbe::create();
    const auto startedAt = RunnerProbe::Clock::now();
    auto runner = probe->start(QStringLiteral("(sleep 2; echo late) & echo early"));
    ASSERT_TRUE(runner);
    ASSERT_TRUE(probe->waitForExit());
    EXPECT_EQ(probe->termination(), Termination::exited(0));
    // The shell ends at once; its report waits for the readers, at most about a second.
    EXPECT_GE(probe->exitTime() - startedAt, 900ms);
    EXPECT_EQ(probe->outLinesAtExit(), 1);
    ASSERT_TRUE(probe->waitForOut(QStringLiteral("late")));
    EXPECT_EQ(probe->out(), (QStringList{QStringLiteral("early"), QStringLiteral("late")}));
}

TEST(ProcessRunnerLifecycle, AnInteractiveShellRunsWhenTheProgramHasATerminal)
{
    TestEnvironment env;
    QProcess helper;
    helper.start(QStringLiteral(RUNNER_WITH_TERMINAL), {});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitCode(), 0) << "2 means the shell never ended";
    EXPECT_EQ(helper.readAllStandardOutput().trimmed(), QByteArray("exited 0 ok"));
}
