#include "core/AppStore.h"
#include "core/PortGuard.h"

#include "PortGuardTestSupport.h"
#include "ProcessManagerTestSupport.h"
#include "TestEnvironment.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A port that nobody listens on: the kernel's choice, released again.
quint16 freePort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    return server.serverPort();
}

QString localURL(quint16 port)
{
    return QStringLiteral("http://localhost:") + QString::number(port);
}

PortAlert foreignAlert(quint16 port, const QString& owner)
{
    return {QStringLiteral("La porta %1 è già usata da %2").arg(port).arg(owner),
            QStringLiteral("App web non potrà mettersi in ascolto su quella porta finché resta occupata."),
            {QStringLiteral("Arresta quel processo"), QStringLiteral("Avvia comunque"), QStringLiteral("Annulla")}};
}

QString ownerText(const QString& name, pid_t pid)
{
    return name + QStringLiteral(" (PID ") + QString::number(pid) + u')';
}

// The objects of one check: a manager without running registry, an empty app registry and a
// guard asking a scripted prompter.
struct Checker
{
    explicit Checker(const TestEnvironment& environment, QList<int> answers = {})
        : store(environment.root() + QStringLiteral("/apps.json"))
        , prompter(std::move(answers))
        , guard(&manager, &store, &prompter)
    {
    }
    ~Checker() { stopEverything(manager); }

    bool isActive(const QString& appID) { return manager.process(appID)->isActive(); }

    ProcessManager manager{std::nullopt};
    AppStore store;
    ScriptedPrompter prompter;
    PortGuard guard;
};

TEST(PortGuardStart, StartsWithoutAlertWhenThereIsNothingToCheck)
{
    const TestEnvironment environment;
    AppEntry noURL = appEntry(QStringLiteral("none"), sleeper, environment.root());
    const AppEntry cases[] = {
        noURL,
        appWithURL(QStringLiteral("free"), environment.root(), localURL(freePort())),
        appWithURL(QStringLiteral("remote"), environment.root(), QStringLiteral("http://example.com:3000")),
        appWithURL(QStringLiteral("unresolved"), environment.root(), QStringLiteral("http://localhost:${PORT}")),
    };
    Checker checker(environment);
    for (const AppEntry& entry : cases) {
        QCoro::waitFor(checker.guard.startChecked(entry));
        EXPECT_TRUE(checker.isActive(entry.id)) << entry.id.toStdString();
    }
    EXPECT_TRUE(checker.prompter.alerts().isEmpty());
}

TEST(PortGuardStart, AForeignHolderIsNamedAndTheAnswerDecides)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    struct Case
    {
        int answer;
        bool starts;
    };
    // "Avvia comunque", "Annulla", and an alert dismissed without a button.
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{-1, false}}) {
        Checker checker(environment, {c.answer});
        QCoro::waitFor(checker.guard.startChecked(appWithURL(QStringLiteral("web"), environment.root(),
                                                             localURL(holder.port()))));
        EXPECT_EQ(checker.prompter.alerts(),
                  QList<PortAlert>{foreignAlert(holder.port(), ownerText(QStringLiteral("holder"), holder.pid()))});
        EXPECT_EQ(checker.isActive(QStringLiteral("web")), c.starts) << c.answer;
        EXPECT_TRUE(processIsLive(holder.pid()));
    }
}

TEST(PortGuardStart, StoppingAHolderThatHonoursSigtermStartsTheApp)
{
    const TestEnvironment environment;
    // The holder shares its group with a process that must be left alone.
    const QString companionFile = environment.root() + QStringLiteral("/companion.pid");
    const QString portFile = environment.root() + QStringLiteral("/holder.port");
    const ChildGroup group(QStringLiteral("sleep 60 & echo $! > '%1'; ").arg(companionFile)
                           + holderCommand(environment.root(), QStringLiteral("holder"), portFile));
    const quint16 port = readPort(portFile);
    ASSERT_NE(port, 0);
    const pid_t companion = readFile(companionFile).trimmed().toInt();
    ASSERT_TRUE(processIsLive(companion));

    Checker checker(environment, {0});
    QCoro::waitFor(checker.guard.startChecked(appWithURL(QStringLiteral("web"), environment.root(), localURL(port))));
    EXPECT_EQ(checker.prompter.alerts().size(), 1);
    EXPECT_TRUE(checker.isActive(QStringLiteral("web")));
    EXPECT_TRUE(waitUntil([&] { return group.hasExited(); }, 10000));
    EXPECT_TRUE(WIFSIGNALED(group.waitStatus()) && WTERMSIG(group.waitStatus()) == SIGTERM);
    EXPECT_TRUE(processIsLive(companion));
}

TEST(PortGuardStart, AHolderGoneBeforeTheAnswerCannotBeStopped)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    Checker checker(environment, {0, 0});
    // It ends, and is reaped, while the user reads the alert.
    checker.prompter.setBeforeAnswer([&](const PortAlert&) {
        ::kill(holder.pid(), SIGKILL);
        while (!holder.group().hasExited())
            std::this_thread::sleep_for(10ms);
    });
    QCoro::waitFor(checker.guard.startChecked(appWithURL(QStringLiteral("web"), environment.root(),
                                                         localURL(holder.port()))));
    ASSERT_EQ(checker.prompter.alerts().size(), 2);
    EXPECT_EQ(checker.prompter.alerts().at(1),
              (PortAlert{QStringLiteral("Impossibile arrestare ") + ownerText(QStringLiteral("holder"), holder.pid()),
                         QString::fromLocal8Bit(std::strerror(ESRCH)),
                         {QStringLiteral("OK")}}));
    EXPECT_FALSE(checker.isActive(QStringLiteral("web")));
}

TEST(PortGuardStart, AHolderOfAnotherUserIsNotInTheWay)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("stranger"), HolderOptions{.asNobody = true});
    ASSERT_NE(holder.port(), 0);
    Checker checker(environment);
    QCoro::waitFor(checker.guard.startChecked(appWithURL(QStringLiteral("web"), environment.root(),
                                                         localURL(holder.port()))));
    EXPECT_TRUE(checker.prompter.alerts().isEmpty());
    EXPECT_TRUE(checker.isActive(QStringLiteral("web")));
    EXPECT_TRUE(processIsLive(holder.pid()));
}

} // namespace
