/*
 * Checks how the port guard treats a port held by an app that the test's own process manager
 * started. startListeningApp launches a holder through checker.manager and waits for the port it
 * reports. registered puts an entry into the store so that the app has a name and an id. The tests
 * show that the alert names a registered app by its name and an unregistered one by its id, and
 * that the first button stops the app through the manager. They also show that an app whose own
 * running group holds the port raises no alert.
 */
#include "PortGuardTestSupport.h"
#include "ProcessManagerTestSupport.h"
#include "TestEnvironment.h"
#include "core/PortGuard.h"

#include <gtest/gtest.h>

namespace {

// Starts, through the checker's manager, an app whose process (named "api-server") listens on a
// loopback port, and returns that port.
quint16 startListeningApp(Checker& checker, const AppEntry& base, const QString& folder)
{
    // The port file is named after the app id, so apps started in the same folder each get their
    // own file.
    const QString portFile = folder + QStringLiteral("/") + base.id + QStringLiteral(".port");
    AppEntry entry = base;
    // The app first prints "ready". holderCommand then ends in exec, so the python holder takes
    // over the shell's pid and the listener is the app's own process rather than a child of it.
    entry.command = QStringLiteral("echo ready; ")
                    + holderCommand(folder, QStringLiteral("api-server"), portFile);
    checker.manager.start(entry);
    // readPort returns 0 when no port shows up in time, which the callers assert against.
    return readPort(portFile);
}

// Adds an app that runs "true" to the store and returns the stored entry, which carries the id the
// store gave it. If adding fails, the EXPECT records it and the unstored entry comes back so the
// test can go on.
AppEntry registered(Checker& checker, const QString& name, const QString& folder)
{
    AppEntry entry;
    entry.name = name;
    entry.folder = folder;
    entry.command = QStringLiteral("true");
    const auto added = checker.store.add(entry);
    EXPECT_TRUE(added.has_value());
    return added.value_or(entry);
}

TEST(PortGuardAppHolder, AnotherRegisteredAppIsNamedAndStoppedThroughTheManager)
{
    const TestEnvironment environment;
    // One scripted answer, index 0: the first button, which stops the holding app.
    Checker checker(environment.root(), {0});
    const AppEntry api = registered(checker, QStringLiteral("Api"), environment.root());
    ASSERT_EQ(api.id, QStringLiteral("api"));
    const quint16 port = startListeningApp(checker, api, environment.root());
    ASSERT_NE(port, 0);
    // The pid of the app's runner is the one the alert's detail line shows next to the process
    // name.
    const pid_t group = checker.manager.process(api.id)->runner()->pid();

    QCoro::waitFor(checker.startChecked(
        appWithURL(QStringLiteral("web"), environment.root(), localURL(port))));
    EXPECT_EQ(
        checker.prompter->asked(),
        QList<Prompt>{(Prompt{QStringLiteral("La porta %1 è già usata da Api").arg(port),
                              QStringLiteral("Api è stata avviata da Orvane Deploy (%1).")
                                  .arg(ownerText(QStringLiteral("api-server"), group)),
                              {QStringLiteral("Arresta Api"), QStringLiteral("Avvia comunque"),
                               QStringLiteral("Annulla")}})});
    // The port is free once the server is gone; the manager hears of the exit a little later.
    const AppProcess& stopped = *checker.manager.process(api.id);
    ASSERT_TRUE(waitUntilInactive(stopped));
    EXPECT_EQ(stopped.status(), AppProcess::Status::stopped());
    // The stopping line in the app's system output shows that the manager ran its own stop for the
    // app.
    EXPECT_TRUE(systemTexts(stopped).contains(QStringLiteral("■ Arresto in corso…")));
    EXPECT_TRUE(checker.isActive(QStringLiteral("web")));
}

TEST(PortGuardAppHolder, AnUnregisteredAppIsNamedByItsIdentifier)
{
    const TestEnvironment environment;
    // Answer index 2 is the third button, the cancel one.
    Checker checker(environment.root(), {2});
    const quint16 port = startListeningApp(
        checker, appEntry(QStringLiteral("api-7"), {}, environment.root()), environment.root());
    ASSERT_NE(port, 0);
    QCoro::waitFor(checker.startChecked(
        appWithURL(QStringLiteral("web"), environment.root(), localURL(port))));
    ASSERT_EQ(checker.prompter->asked().size(), 1);
    EXPECT_EQ(checker.prompter->asked().at(0).message,
              QStringLiteral("La porta %1 è già usata da api-7").arg(port));
    EXPECT_EQ(checker.prompter->asked().at(0).buttons.at(0), QStringLiteral("Arresta api-7"));
    // "Annulla": nothing changes.
    EXPECT_TRUE(checker.isActive(QStringLiteral("api-7")));
    EXPECT_FALSE(checker.isActive(QStringLiteral("web")));
}

// Starts the same app that already holds the port: the guard neither asks nor stops it, and the
// listener stays up.
TEST(PortGuardAppHolder, TheAppsOwnGroupIsNoConflict)
{
    const TestEnvironment environment;
    Checker checker(environment.root());
    AppEntry web = appEntry(QStringLiteral("web"), {}, environment.root());
    const quint16 port = startListeningApp(checker, web, environment.root());
    ASSERT_NE(port, 0);
    web.url = localURL(port);
    QCoro::waitFor(checker.startChecked(web));
    EXPECT_TRUE(checker.prompter->asked().isEmpty());
    EXPECT_EQ(checker.manager.process(web.id)->status(), AppProcess::Status::running());
    EXPECT_FALSE(PortGuard::listeners(port).isEmpty());
}

} // namespace
