/*
 * Covers holders that ignore SIGTERM. After the stop button the guard waits, then offers to force
 * the stop. If the port is still taken after SIGKILL, it offers to start the app anyway.
 * notClosedAlert builds the prompt the guard shows once the first stop has not freed the port.
 */
#include "PortGuardTestSupport.h"
#include "TestEnvironment.h"
#include "core/PortGuard.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// These wait out the guard's own timers (3 seconds after SIGTERM, up to 2 after SIGKILL).

Prompt notClosedAlert(quint16 port, const QString& owner)
{
    // The message names the owner, the detail names the port, and the buttons are force and
    // cancel.
    return {owner + QStringLiteral(" non si è chiuso"),
            QStringLiteral("Dopo 3 secondi la porta %1 è ancora occupata. Puoi forzarne l'arresto: "
                           "il processo non "
                           "potrà salvare nulla.")
                .arg(port),
            {QStringLiteral("Forza l'arresto"), QStringLiteral("Annulla")}};
}

TEST(PortGuardStubborn, AHolderIgnoringSigtermIsForcedAfterThreeSeconds)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("stubborn"),
                            HolderOptions{.ignoresTerm = true});
    ASSERT_NE(holder.port(), 0);
    // Answer 0 twice: stop, then force.
    Checker checker(environment.root(), {0, 0});
    QCoro::waitFor(checker.startChecked(
        appWithURL(QStringLiteral("web"), environment.root(), localURL(holder.port()))));
    const QString owner = ownerText(QStringLiteral("stubborn"), holder.pid());
    EXPECT_EQ(checker.prompter->asked(), (QList<Prompt>{foreignAlert(holder.port(), owner),
                                                        notClosedAlert(holder.port(), owner)}));
    ASSERT_EQ(checker.prompter->askedAt().size(), 2);
    // The second alert comes no sooner than the guard's 3-second wait after SIGTERM.
    EXPECT_GE(checker.prompter->askedAt().at(1) - checker.prompter->askedAt().at(0), 3000);
    EXPECT_TRUE(checker.isActive(QStringLiteral("web")));
    ASSERT_TRUE(waitUntil([&] { return holder.group().hasExited(); }, 10000));
    // The holder ends by SIGKILL, the forced stop, not by the SIGTERM it ignores.
    EXPECT_TRUE(WIFSIGNALED(holder.group().waitStatus())
                && WTERMSIG(holder.group().waitStatus()) == SIGKILL);
}

TEST(PortGuardStubborn, APortStillTakenAfterTheKillLetsTheUserStartAnyway)
{
    const TestEnvironment environment;
    // The forked sharer keeps the socket when the first holder is killed.
    const PortHolder holder(environment.root(), QStringLiteral("stubborn"),
                            HolderOptions{.ignoresTerm = true, .withSharer = true});
    ASSERT_NE(holder.port(), 0);
    // Three answers: stop, force, then start anyway on the third alert about the port still being
    // taken.
    Checker checker(environment.root(), {0, 0, 0});
    QCoro::waitFor(checker.startChecked(
        appWithURL(QStringLiteral("web"), environment.root(), localURL(holder.port()))));
    ASSERT_EQ(checker.prompter->asked().size(), 3);
    EXPECT_EQ(
        checker.prompter->asked().at(2),
        (Prompt{
            QStringLiteral("La porta %1 è ancora occupata").arg(holder.port()),
            QStringLiteral(
                "Puoi avviare App web lo stesso, ma probabilmente non riuscirà a usare la porta."),
            {QStringLiteral("Avvia comunque"), QStringLiteral("Annulla")}}));
    EXPECT_TRUE(checker.isActive(QStringLiteral("web")));
    // The sharer still listens after the app has started.
    EXPECT_FALSE(PortGuard::listeners(holder.port()).isEmpty());
}

} // namespace
