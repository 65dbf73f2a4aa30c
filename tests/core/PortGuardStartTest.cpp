/*
 * Tests the guard's start path when the app's URL points at a local port. It covers cases with
 * nothing to check, a foreign holder whose fate the user's answer decides, and a stop that signals
 * only the holder and not its group. It also covers a holder gone before the answer, a holder of
 * another user, prompts made modal on the asking window, parallel checks, and a guard deleted
 * mid-alert. Each Checker feeds the guard scripted answers by button index, and its destructor
 * stops every app afterwards.
 */
#include "PortGuardTestSupport.h"
#include "ProcessManagerTestSupport.h"
#include "TestEnvironment.h"
#include "core/AppStore.h"
#include "core/PortGuard.h"
#include "env/EnvDiscovery.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(PortGuardStart, StartsWithoutAlertWhenThereIsNothingToCheck)
{
    const TestEnvironment environment;
    AppEntry noURL = appEntry(QStringLiteral("none"), sleeper, environment.root());
    // Four ways to have nothing to check: no URL, a local port that is free, a host that is not
    // local, and a port still written as an unresolved placeholder.
    const AppEntry cases[] = {
        noURL,
        appWithURL(QStringLiteral("free"), environment.root(), localURL(freePort())),
        appWithURL(QStringLiteral("remote"), environment.root(),
                   QStringLiteral("http://example.com:3000")),
        appWithURL(QStringLiteral("unresolved"), environment.root(),
                   QStringLiteral("http://localhost:${PORT}")),
    };
    // No scripted answers: none of these cases is expected to prompt.
    Checker checker(environment.root());
    for (const AppEntry& entry : cases) {
        QCoro::waitFor(checker.startChecked(entry));
        EXPECT_TRUE(checker.isActive(entry.id)) << entry.id.toStdString();
    }
    EXPECT_TRUE(checker.prompter->asked().isEmpty());
}

TEST(PortGuardStart, AForeignHolderIsNamedAndTheAnswerDecides)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    struct Case
    {
        const char* what;
        ScriptedPrompter::Reply answer;
        bool starts;
    };
    // Answer 1 is the second button, which starts the app anyway, and 2 cancels. A dismissal picks
    // no button and also leaves the app stopped.
    const Case cases[] = {
        {"Avvia comunque", qsizetype(1), true},
        {"Annulla", qsizetype(2), false},
        {"dismissed without a button", ScriptedPrompter::Dismissal{}, false},
    };
    for (const Case& c : cases) {
        // A fresh Checker per case keeps each case's prompt list and manager apart.
        Checker checker(environment.root(), {c.answer});
        QCoro::waitFor(checker.startChecked(
            appWithURL(QStringLiteral("web"), environment.root(), localURL(holder.port()))));
        EXPECT_EQ(checker.prompter->asked(),
                  QList<Prompt>{foreignAlert(holder.port(),
                                             ownerText(QStringLiteral("holder"), holder.pid()))});
        EXPECT_EQ(checker.isActive(QStringLiteral("web")), c.starts) << c.what;
        // No answer here stops the holder.
        EXPECT_TRUE(processIsLive(holder.pid()));
    }
}

TEST(PortGuardStart, StoppingAHolderThatHonoursSigtermStartsTheApp)
{
    const TestEnvironment environment;
    // The holder shares its group with a process that must be left alone.
    const QString companionFile = environment.root() + QStringLiteral("/companion.pid");
    const QString portFile = environment.root() + QStringLiteral("/holder.port");
    // The shell backgrounds a sleep, writes its pid, then execs the holder. The holder therefore
    // keeps the shell's pid and shares its group with the sleep.
    const ChildGroup group(QStringLiteral("sleep 60 & echo $! > '%1'; ").arg(companionFile)
                           + holderCommand(environment.root(), QStringLiteral("holder"), portFile));
    const quint16 port = readPort(portFile);
    ASSERT_NE(port, 0);
    const pid_t companion = readFile(companionFile).trimmed().toInt();
    ASSERT_TRUE(processIsLive(companion));

    // Answer 0 stops the holder.
    Checker checker(environment.root(), {0});
    QCoro::waitFor(checker.startChecked(
        appWithURL(QStringLiteral("web"), environment.root(), localURL(port))));
    EXPECT_EQ(checker.prompter->asked().size(), 1);
    EXPECT_TRUE(checker.isActive(QStringLiteral("web")));
    EXPECT_TRUE(waitUntil([&] { return group.hasExited(); }, 10000));
    // The holder died of SIGTERM while the companion in the same group lives on, so only the
    // holder's process was signalled, not its group.
    EXPECT_TRUE(WIFSIGNALED(group.waitStatus()) && WTERMSIG(group.waitStatus()) == SIGTERM);
    EXPECT_TRUE(processIsLive(companion));
}

TEST(PortGuardStart, AHolderGoneBeforeTheAnswerCannotBeStopped)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    // Two answers: the stop button, then the button of the failure message.
    Checker checker(environment.root(), {0, 0});
    // It ends, and is reaped, while the user reads the alert.
    checker.prompter->setBeforeAnswer([&](const Prompt&) {
        ::kill(holder.pid(), SIGKILL);
        while (!holder.group().hasExited())
            std::this_thread::sleep_for(10ms);
    });
    QCoro::waitFor(checker.startChecked(
        appWithURL(QStringLiteral("web"), environment.root(), localURL(holder.port()))));
    // The stop finds no such process, so a second prompt reports ESRCH in the system's words, with
    // a single OK button, and the app is not started.
    ASSERT_EQ(checker.prompter->asked().size(), 2);
    EXPECT_EQ(checker.prompter->asked().at(1),
              (Prompt{QStringLiteral("Impossibile arrestare ")
                          + ownerText(QStringLiteral("holder"), holder.pid()),
                      QString::fromLocal8Bit(std::strerror(ESRCH)),
                      {QStringLiteral("OK")}}));
    EXPECT_FALSE(checker.isActive(QStringLiteral("web")));
}

TEST(PortGuardStart, AHolderOfAnotherUserIsNotInTheWay)
{
    const TestEnvironment environment;
    // The holder drops to the nobody user, so the search finds no listener of ours and the app
    // starts without a question.
    const PortHolder holder(environment.root(), QStringLiteral("stranger"),
                            HolderOptions{.asNobody = true});
    ASSERT_NE(holder.port(), 0);
    Checker checker(environment.root());
    QCoro::waitFor(checker.startChecked(
        appWithURL(QStringLiteral("web"), environment.root(), localURL(holder.port()))));
    EXPECT_TRUE(checker.prompter->asked().isEmpty());
    EXPECT_TRUE(checker.isActive(QStringLiteral("web")));
    EXPECT_TRUE(processIsLive(holder.pid()));
}

TEST(PortGuardStart, TheQuestionsAreModalOnTheWindowThatAskedForTheStart)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    Checker checker(environment.root(), {qsizetype(2)}); // "Annulla"
    QObject window;
    const AppEntry web =
        appWithURL(QStringLiteral("web"), environment.root(), localURL(holder.port()));
    // Calls the guard directly to pass the window that the prompts should be modal on.
    QCoro::waitFor(checker.guard.startChecked(web, appPort(web), &window));
    ASSERT_EQ(checker.prompter->asked().size(), 1);
    EXPECT_EQ(checker.prompter->asked().first().window, &window);
    EXPECT_FALSE(checker.isActive(QStringLiteral("web")));
}

TEST(PortGuardStart, ChecksRunSideBySideWithoutAnyoneWaitingForThem)
{
    const TestEnvironment environment;
    const PortHolder first(environment.root(), QStringLiteral("first"));
    const PortHolder second(environment.root(), QStringLiteral("second"));
    ASSERT_NE(first.port(), 0);
    ASSERT_NE(second.port(), 0);
    // "Avvia comunque" for both, as a window would start them and forget the task.
    Checker checker(environment.root(), {1, 1});
    // The returned tasks are dropped, and both starts are left to run while waitUntil spins until
    // both apps are active.
    checker.startChecked(
        appWithURL(QStringLiteral("one"), environment.root(), localURL(first.port())));
    checker.startChecked(
        appWithURL(QStringLiteral("two"), environment.root(), localURL(second.port())));
    EXPECT_TRUE(waitUntil(
        [&] {
            return checker.isActive(QStringLiteral("one"))
                   && checker.isActive(QStringLiteral("two"));
        },
        10000));
    // One alert per app.
    EXPECT_EQ(checker.prompter->asked().size(), 2);
}

TEST(PortGuardStart, AGuardGoneWhileTheAlertIsOpenStartsNothing)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    Checker checker(environment.root(), {1});
    // A guard of its own, built over the checker's manager, store and prompter, so that the test
    // can delete it.
    auto* guard = new PortGuard(&checker.manager, &checker.store, checker.prompter);
    // The guard is deleted while its alert is open; the answer that follows, "start anyway", must
    // start nothing.
    checker.prompter->setBeforeAnswer([&](const Prompt&) { delete guard; });
    const AppEntry web =
        appWithURL(QStringLiteral("web"), environment.root(), localURL(holder.port()));
    QCoro::waitFor(guard->startChecked(web, appPort(web)));
    EXPECT_EQ(checker.prompter->asked().size(), 1);
    EXPECT_FALSE(checker.isActive(QStringLiteral("web")));
}

} // namespace
