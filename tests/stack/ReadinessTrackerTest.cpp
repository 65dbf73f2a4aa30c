/*
 * Drives ReadinessTracker through a real ProcessManager that starts shell commands in per-app
 * folders inside a test environment. Each test starts an app with one kind of readiness (its own
 * port, an output pattern, a URL, nothing, or a short bound) and polls the tracker's state until
 * it changes. The fixture's destructor stops all processes and waits for that task, so no test
 * leaves children running.
 */
#include "stack/ReadinessTracker.h"

#include "core/ProcessManager.h"

#include "ChildGroup.h"
#include "LoopbackListener.h"
#include "TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ReadinessTrackerTest : public ::testing::Test
{
protected:
    // A 2 s grace per process fits inside the 3 s given to stopAll in the destructor.
    ReadinessTrackerTest() { manager.setStopGrace(2s); }

    ~ReadinessTrackerTest() override
    {
        // Waits up to 20 s for the stopping task; a timeout is reported as a test failure, not
        // thrown.
        const QCoro::Task<> stopping = manager.stopAll(3s);
        EXPECT_TRUE(waitUntil([&] { return stopping.isReady(); }, 20000));
    }

    // An app in a folder of its own, with the listener script beside it and an address on port.
    AppEntry app(const QString& id, const QString& command, std::optional<quint16> port = {})
    {
        const QString folder = environment.root() + QStringLiteral("/projects/") + id;
        QDir().mkpath(folder);
        writeLoopbackListener(folder);
        AppEntry entry;
        entry.id = id;
        entry.name = id;
        entry.folder = folder;
        entry.command = command;
        // Without a port the entry gets no URL, so there is no port to await.
        if (port)
            entry.url = QStringLiteral("http://localhost:%1/").arg(*port);
        return entry;
    }

    [[nodiscard]] ReadinessState state(const QString& appID) const { return tracker.state(appID); }
    [[nodiscard]] bool becomesReady(const QString& appID, int timeoutMs = 15000) const
    {
        return waitUntil([&] { return state(appID).isReady(); }, timeoutMs);
    }
    [[nodiscard]] QStringList logOf(const QString& appID)
    {
        QStringList texts;
        for (const LogLine& line : manager.process(appID)->lines())
            texts.append(line.text);
        return texts;
    }

    TestEnvironment environment;
    // Members are destroyed in reverse order, so the tracker, which holds a pointer to the
    // manager, goes before it, and both go before the environment.
    ProcessManager manager{std::nullopt};
    ReadinessTracker tracker{&manager};
};

} // namespace

TEST_F(ReadinessTrackerTest, AutomaticIsReadyOnceTheAppItselfListensOnItsPort)
{
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    const AppEntry web =
        app(QStringLiteral("web"), QStringLiteral("exec python3 listen.py %1 0.5").arg(port), port);
    manager.start(web);

    // Right after start, before any check has run, the phase is already waiting.
    ASSERT_EQ(state(web.id).phase, ReadinessState::Phase::waiting);
    ASSERT_TRUE(waitUntil([&] { return !state(web.id).awaited.isEmpty(); }));
    // The awaited text is the port after a colon; for example, port 8000 gives ":8000".
    EXPECT_EQ(state(web.id).awaited, QStringLiteral(":%1").arg(port));
    ASSERT_TRUE(becomesReady(web.id));
    EXPECT_GE(*state(web.id).secondsToReady, 0.5);
    // The tracker adds its readiness notice as the newest log line.
    EXPECT_TRUE(logOf(web.id).last().startsWith(QStringLiteral("✓ Pronta in ")));

    manager.stop(web.id);
    // Stopping puts the phase back to idle at once.
    EXPECT_EQ(state(web.id).phase, ReadinessState::Phase::idle);
}

// Another process answering on the port is the port warning's case, never the app being ready.
TEST_F(ReadinessTrackerTest, AForeignListenerOnThePortNeverMakesTheAppReady)
{
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    const AppEntry web = app(QStringLiteral("web"), QStringLiteral("exec sleep 60"), port);
    // The same listener script, run outside the manager, so its pid is not the app's.
    const ChildGroup foreign(
        QStringLiteral("exec python3 %1/listen.py %2").arg(web.folder).arg(port));
    manager.start(web);

    ASSERT_TRUE(waitUntil([&] { return state(web.id).portHolder.has_value(); }, 15000));
    EXPECT_EQ(state(web.id).portHolder->pid, foreign.pid());
    // Gives the tracker 1.5 s in which it could wrongly count the foreign listener; the phase must
    // still be waiting.
    QTest::qWait(1500);
    EXPECT_EQ(state(web.id).phase, ReadinessState::Phase::waiting);
}

TEST_F(ReadinessTrackerTest, OutputIsReadyAtTheFirstLineOfThisRunThatMatches)
{
    AppEntry web =
        app(QStringLiteral("web"),
            QStringLiteral("echo 'ready in soon'; sleep 0.3; echo '  VITE ready in 312 ms'; "
                           "exec sleep 60"));
    // Output readiness with a 180 s bound. "ready in soon" has no " ms" after "ready in", so only
    // the second echoed line matches.
    web.readiness = {AppReadiness::Kind::output, {}, QStringLiteral("ready in * ms"), 180};
    // What an earlier run printed never counts.
    manager.note(web.id, QStringLiteral("ready in 1 ms"));
    manager.start(web);

    EXPECT_EQ(state(web.id).awaited, QStringLiteral("ready in * ms"));
    ASSERT_TRUE(becomesReady(web.id));
    EXPECT_TRUE(logOf(web.id).contains(QStringLiteral("  VITE ready in 312 ms")));
    // The match comes after the 0.3 s sleep, so the time to readiness cannot be shorter.
    EXPECT_GE(*state(web.id).secondsToReady, 0.3);
}

TEST_F(ReadinessTrackerTest, URLIsReadyWhenItAnswersBelow400)
{
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    AppEntry api = app(QStringLiteral("api"),
                       QStringLiteral("exec python3 -m http.server %1 --bind 127.0.0.1").arg(port));
    api.readiness = {
        AppReadiness::Kind::url, QStringLiteral("http://127.0.0.1:%1/health").arg(port), {}, 180};
    manager.start(api);

    // The server serves its folder: no file, 404.
    ASSERT_TRUE(waitUntil([&] { return state(api.id).httpStatus == 404; }, 15000));
    EXPECT_FALSE(state(api.id).isReady());
    writeFile(api.folder + QStringLiteral("/health"), "ok");
    ASSERT_TRUE(becomesReady(api.id));
    EXPECT_EQ(state(api.id).httpStatus, 200);
}

TEST_F(ReadinessTrackerTest, WithNothingToWaitForTheAppIsReadyOnceItRuns)
{
    AppEntry worker = app(QStringLiteral("worker"), QStringLiteral("exec sleep 60"));
    manager.start(worker);
    // With default readiness and no port, running alone is enough.
    ASSERT_TRUE(becomesReady(worker.id, 5000));

    AppEntry web = app(QStringLiteral("web"), QStringLiteral("exec sleep 60"), freeLoopbackPort());
    web.readiness.kind = AppReadiness::Kind::none;
    manager.start(web);
    // Kind none is ready at start, even though the entry has a port.
    EXPECT_TRUE(state(web.id).isReady());
}

TEST_F(ReadinessTrackerTest, PastItsBoundTheAppIsMarkedAndLeftRunning)
{
    const quint16 port = freeLoopbackPort();
    AppEntry web = app(QStringLiteral("web"), QStringLiteral("exec sleep 60"), port);
    // A 1 s bound: late is set while the phase stays waiting and the process keeps running.
    web.readiness.timeoutSeconds = 1;
    manager.start(web);

    ASSERT_TRUE(waitUntil([&] { return state(web.id).late; }, 5000));
    EXPECT_EQ(state(web.id).phase, ReadinessState::Phase::waiting);
    EXPECT_TRUE(manager.process(web.id)->isActive());
    EXPECT_TRUE(logOf(web.id).last().startsWith(QStringLiteral("⚠ Non pronta dopo 1 s")))
        << logOf(web.id).last().toStdString();
}

TEST_F(ReadinessTrackerTest, AWaitEndsWhenTheAppIsReadyExitsOrTimesOut)
{
    // "exit 3" ends at once, so the wait settles on the exit long before its 20 s bound.
    AppEntry quick = app(QStringLiteral("quick"), QStringLiteral("exit 3"), freeLoopbackPort());
    manager.start(quick);
    const QCoro::Task<ReadinessState> exited =
        ReadinessTracker::waitUntilSettled(&tracker, quick.id, 20s);
    ASSERT_TRUE(waitUntil([&] { return exited.isReady(); }, 15000));

    AppEntry slow =
        app(QStringLiteral("slow"), QStringLiteral("exec sleep 60"), freeLoopbackPort());
    manager.start(slow);
    const QCoro::Task<ReadinessState> timedOut =
        ReadinessTracker::waitUntilSettled(&tracker, slow.id, 300ms);
    ASSERT_TRUE(waitUntil([&] { return timedOut.isReady(); }, 5000));
    EXPECT_TRUE(manager.process(slow.id)->isActive());
}
