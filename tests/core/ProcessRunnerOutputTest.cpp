#include "RunnerProbe.h"
#include "TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using Termination = ProcessRunner::Termination;

namespace {

// Runs a command with /bin/sh to its end; returns the probe.
std::shared_ptr<RunnerProbe> run(const QString& command,
                                 const QString& shell = QStringLiteral("/bin/sh"))
{
    auto probe = RunnerProbe::create();
    auto runner = probe->start(command, shell);
    EXPECT_TRUE(runner) << (runner ? "" : runner.error().description().toStdString());
    EXPECT_TRUE(probe->waitForExit()) << command.toStdString();
    return probe;
}

} // namespace

TEST(ProcessRunnerOutput, TurnsRealOutputIntoLines)
{
    TestEnvironment env;
    const QString fffd(QChar(0xfffd));
    struct Case
    {
        const char* command;
        QStringList out;
    };
    const Case cases[] = {
        {R"(printf 'a\nb')", {"a", "b"}},
        {R"(printf '10%%\r50%%\r100%%\n')", {"100%"}},
        {R"(printf '\033[32mgreen\033[0m text\n\033]0;title\007shown\n')",
         {"\x1b[32mgreen\x1b[0m text", "shown"}},
        {R"(printf 'ok \377 end\n')", {"ok " + fffd + " end"}},
        {R"(pwd)", {"/tmp"}},
        {R"(cat; echo after-stdin)", {"after-stdin"}}, // standard input is /dev/null
    };
    for (const Case& c : cases) {
        const auto probe = run(QString::fromUtf8(c.command));
        EXPECT_EQ(probe->out(), c.out) << c.command;
        EXPECT_EQ(probe->termination(), Termination::exited(0)) << c.command;
    }
}

TEST(ProcessRunnerOutput, KeepsTheStreamsApart)
{
    TestEnvironment env;
    const auto probe = run(QStringLiteral("echo out; echo err >&2; exit 3"));
    EXPECT_EQ(probe->out(), QStringList{QStringLiteral("out")});
    EXPECT_EQ(probe->err(), QStringList{QStringLiteral("err")});
    EXPECT_EQ(probe->termination(), Termination::exited(3));
}

TEST(ProcessRunnerOutput, ALongLineWithoutNewlineArrivesInCappedPieces)
{
    TestEnvironment env;
    const auto probe = run(QStringLiteral("head -c 1048576 /dev/zero | tr '\\000' x"));
    const QStringList pieces = probe->out();
    ASSERT_GT(pieces.size(), 1);
    qsizetype total = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        total += pieces.at(i).size();
        EXPECT_LE(pieces.at(i).size(), 65536 + 16384);
        if (i + 1 < pieces.size()) {
            EXPECT_GT(pieces.at(i).size(), 65536);
        }
        EXPECT_EQ(pieces.at(i).count(QLatin1Char('x')), pieces.at(i).size());
    }
    EXPECT_EQ(total, 1048576);
}

TEST(ProcessRunnerOutput, PiecesOfALongLineOfEuroSignsHoldWholeCharacters)
{
    TestEnvironment env;
    // 600,000 bytes of three-byte characters without a newline, written as the pipe lets them.
    const auto probe = run(QStringLiteral("yes '€' | head -n 200000 | tr -d '\\n'"));
    const QStringList pieces = probe->out();
    ASSERT_GT(pieces.size(), 1);
    for (const QString& piece : pieces)
        EXPECT_FALSE(piece.contains(QChar(0xfffd)));
    EXPECT_EQ(pieces.join(QString()), QString(200000, QChar(0x20ac)));
}

TEST(ProcessRunnerOutput, HandsOverOneBatchPerRead)
{
    TestEnvironment env;
    // seq writes its 1000 lines with a few large writes.
    const auto probe = run(QStringLiteral("seq 1 1000"));
    QStringList expected;
    for (int i = 1; i <= 1000; ++i)
        expected.append(QString::number(i));
    EXPECT_EQ(probe->out(), expected);
    EXPECT_LE(probe->batches(LogLine::Source::standardOutput), 10);
}

TEST(ProcessRunnerOutput, AppEnvironmentDropsPortAndUnbuffersPython)
{
    TestEnvironment env;
    env.set("PORT", "3000");
    env.set("ORVANE_PROBE", "kept");
    const QStringList environment = ProcessRunner::appEnvironment();
    EXPECT_TRUE(environment.contains(QStringLiteral("PYTHONUNBUFFERED=1")));
    EXPECT_TRUE(environment.contains(QStringLiteral("ORVANE_PROBE=kept")));
    EXPECT_FALSE(std::any_of(environment.cbegin(), environment.cend(), [](const QString& entry) {
        return entry.startsWith(QStringLiteral("PORT="));
    }));

    const auto probe = run(QStringLiteral(R"(echo "port=${PORT-unset} python=$PYTHONUNBUFFERED")"));
    EXPECT_EQ(probe->out(), QStringList{QStringLiteral("port=unset python=1")});
}

TEST(ProcessRunnerOutput, TheChildGetsOnlyTheThreeStandardDescriptors)
{
    TestEnvironment env;
    // ls is another process, so it lists the shell's descriptors without its own.
    const auto probe = run(QStringLiteral("ls /proc/$$/fd; readlink /proc/$$/fd/0"));
    EXPECT_EQ(probe->out(), (QStringList{QStringLiteral("0"), QStringLiteral("1"),
                                         QStringLiteral("2"), QStringLiteral("/dev/null")}));
}

TEST(ProcessRunnerOutput, BashJobControlComplaintsStayOutOfTheLog)
{
    TestEnvironment env;
    const auto probe =
        run(QStringLiteral(
                "echo own-error >&2; echo 'bash: no job control in this shell' >&2; echo done"),
            QStringLiteral("/bin/bash"));
    EXPECT_EQ(probe->out(), QStringList{QStringLiteral("done")});
    const QStringList err = probe->err();
    // Start-up files may legitimately complain; the job-control lines must not, the command's own
    // lines (even one that looks like a complaint) must all arrive.
    ASSERT_GE(err.size(), 2);
    EXPECT_EQ(err.mid(err.size() - 2),
              (QStringList{QStringLiteral("own-error"),
                           QStringLiteral("bash: no job control in this shell")}));
    for (const QString& line : err.mid(0, err.size() - 2)) {
        EXPECT_FALSE(line.contains(QStringLiteral("job control"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("terminal process group"))) << line.toStdString();
    }
    EXPECT_EQ(probe->termination(), Termination::exited(0));
}

TEST(ProcessRunnerOutput, BashAddsNothingOfItsOwnToTheCommandsLines)
{
    TestEnvironment env;
    struct Case
    {
        const char* command;
        QStringList out;
        QStringList err;
        Termination termination;
    };
    const Case cases[] = {
        // The exit builtin of an interactive login bash says "logout".
        {"exit 3", {}, {}, Termination::exited(3)},
        {"f() { exit 5; }; f", {}, {}, Termination::exited(5)},
        // The app's own "logout" lines all stay, last or not.
        {"echo logout >&2", {}, {"logout"}, Termination::exited(0)},
        {"echo logout >&2; exit 4", {}, {"logout"}, Termination::exited(4)},
        // Job notices: "[1] 4242" for a background job, a tcsetattr complaint after a job that a
        // signal ended (yes, when head has gone).
        {"sleep 0 & wait; echo waited", {"waited"}, {}, Termination::exited(0)},
        {"yes | head -n 1", {"y"}, {}, Termination::exited(0)},
        // The command as written: its own here-document with the wrapper's delimiter, its
        // positional parameters, standard input at /dev/null.
        {"cat <<'ORVANE_COMMAND_END'\nhere\nORVANE_COMMAND_END\necho after",
         {"here", "after"},
         {},
         Termination::exited(0)},
        {"echo \"$# ${1-none}\"; readlink /proc/$$/fd/0; cat; echo read",
         {"0 none", "/dev/null", "read"},
         {},
         Termination::exited(0)},
        {"no-such-command-here",
         {},
         {"bash: no-such-command-here: command not found"},
         Termination::exited(127)},
    };
    for (const Case& c : cases) {
        // What bash's start-up files print comes before the mark.
        const auto probe = run(QStringLiteral("echo mark >&2; ") + QString::fromUtf8(c.command),
                               QStringLiteral("/bin/bash"));
        const QStringList err = probe->err();
        ASSERT_TRUE(err.contains(QStringLiteral("mark"))) << c.command;
        EXPECT_EQ(probe->out(), c.out) << c.command;
        EXPECT_EQ(err.mid(err.indexOf(QStringLiteral("mark")) + 1), c.err) << c.command;
        EXPECT_EQ(probe->termination(), c.termination) << c.command;
    }
}
