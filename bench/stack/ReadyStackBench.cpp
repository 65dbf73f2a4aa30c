// What a stack of ready apps costs, and how soon an app is shown ready. 20 registered apps, each
// a small server that listens on the port of its address, all started and all ready, their
// readiness watched as always: the windowed program (offscreen) with the main window shown and an
// app selected, then closed to the tray, and the program without windows; each state reports the
// processor time it used per minute. Then, in the program without windows, one app at a time is
// started 15 times; it writes the moment its port began to accept connections, and the time
// from then to the app being shown ready is reported (median and worst). Each program runs in a
// process of its own (this executable again), in a private home folder.
// ORVANE_BENCH_IDLE_SECONDS sets how long each idle state is measured (20 by default).

#include "IdleProgram.h"
#include "app/AppDelegate.h"
#include "core/AppStore.h"
#include "core/ProcessManager.h"
#include "stack/ReadinessTracker.h"
#include "ui/main/MainWindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int stackApps = 20;
constexpr int latencyRuns = 15;

// Listens on the port given as its argument after a moment, writes the time it began to accept
// connections (milliseconds since the epoch) into "listening", and accepts until it is killed.
constexpr char server[] = R"(import socket, sys, time
time.sleep(0.3)
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
with open("listening", "w") as f:
    f.write(str(int(time.time() * 1000)))
while True:
    s.accept()[0].close()
)";

bool runUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

void registerApps(AppStore& store, const QString& root, int count)
{
    for (int i = 0; i < count; ++i) {
        AppEntry entry;
        entry.name = QStringLiteral("Servizio %1").arg(i + 1);
        entry.folder = root + QStringLiteral("/projects/servizio-%1").arg(i + 1);
        const quint16 port = freePort();
        entry.command = QStringLiteral("exec python3 server.py %1").arg(port);
        entry.url = QStringLiteral("http://localhost:%1").arg(port);
        QDir().mkpath(entry.folder);
        QFile script(entry.folder + QStringLiteral("/server.py"));
        if (!script.open(QIODevice::WriteOnly) || script.write(server) < 0 || !store.add(entry))
            std::fprintf(stderr, "cannot register app %d\n", i);
    }
}

bool startAllAndWait(AppDelegate& delegate)
{
    for (const AppEntry& app : delegate.store().apps())
        delegate.processManager().start(app);
    const bool ready = runUntil(
        [&] {
            const QList<AppEntry>& apps = delegate.store().apps();
            return std::all_of(apps.cbegin(), apps.cend(), [&](const AppEntry& app) {
                return delegate.readiness().state(app.id).isReady();
            });
        },
        60000);
    if (!ready)
        std::fprintf(stderr, "bench_ready_stack: not every app became ready\n");
    return ready;
}

int runWindowed(int& argc, char** argv)
{
    IdleProgram::Windowed program(argc, argv, [](AppStore& store, const QString& root) {
        registerApps(store, root, stackApps);
    });
    MainWindow* window = program.open();
    window->selectApp(program.delegate().store().apps().constLast().id);
    if (!startAllAndWait(program.delegate()))
        return 1;
    IdleProgram::measure(QStringLiteral("window shown, 20 ready apps,"), false);
    window->close();
    IdleProgram::measure(QStringLiteral("hidden to tray, 20 ready apps,"), false);
    return 0;
}

int runHeadless(int& argc, char** argv)
{
    const auto home = IdleProgram::makeHome();
    QCoreApplication application(argc, argv);
    AppDelegate delegate(AppDelegate::Interaction{});
    registerApps(delegate.store(), home->path(), stackApps);
    delegate.finishLaunching();
    if (!startAllAndWait(delegate))
        return 1;
    IdleProgram::measure(QStringLiteral("headless, 20 ready apps,"), false);
    IdleProgram::stopApps(delegate);
    return 0;
}

int runLatency(int& argc, char** argv)
{
    const auto home = IdleProgram::makeHome();
    QCoreApplication application(argc, argv);
    AppDelegate delegate(AppDelegate::Interaction{});
    registerApps(delegate.store(), home->path(), 1);
    delegate.finishLaunching();
    const AppEntry app = delegate.store().apps().first();
    const QString stamp = app.folder + QStringLiteral("/listening");

    std::vector<qint64> delays;
    for (int run = 0; run < latencyRuns; ++run) {
        QFile::remove(stamp);
        qint64 shownReady = 0;
        const QMetaObject::Connection shown = QObject::connect(
            &delegate.readiness(), &ReadinessTracker::stateChanged, [&](const QString& appID) {
                if (appID == app.id && !shownReady && delegate.readiness().state(appID).isReady())
                    shownReady = QDateTime::currentMSecsSinceEpoch();
            });
        delegate.processManager().start(app);
        const bool ready = runUntil([&] { return shownReady != 0; }, 30000);
        QObject::disconnect(shown);
        QFile file(stamp);
        if (!ready || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_ready_stack: run %d did not become ready\n", run);
            return 1;
        }
        delays.push_back(shownReady - file.readAll().trimmed().toLongLong());
        IdleProgram::stopApps(delegate);
    }
    std::sort(delays.begin(), delays.end());
    std::printf("port accepting to shown ready, median: %lld ms\n",
                static_cast<long long>(delays.at(delays.size() / 2)));
    std::printf("port accepting to shown ready, worst of %d: %lld ms\n", latencyRuns,
                static_cast<long long>(delays.back()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    return IdleProgram::run(
        argc, argv, "bench_ready_stack",
        {{"windowed", runWindowed}, {"headless", runHeadless}, {"latency", runLatency}});
}
