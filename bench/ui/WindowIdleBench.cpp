// What the program costs while nothing happens: the windowed program (offscreen) with 20
// registered apps, 10 of them running `sleep` and 10 stopped with an address on a local port
// (those are the ones whose port is watched), the main window shown with the list and an app
// selected, then closed to the tray; and the program without windows (--headless) over the same
// apps. Each state reports the processor time it used per minute and its resident memory. Each
// program runs in a process of its own (this executable again), in a private home folder.
// ORVANE_BENCH_IDLE_SECONDS sets how long each state is measured (20 by default).

#include "IdleProgram.h"
#include "app/AppDelegate.h"
#include "core/AppStore.h"
#include "core/ProcessManager.h"
#include "ui/main/MainWindow.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int runningApps = 10;
constexpr int watchedApps = 10;

void registerApps(AppStore& store, const QString& root)
{
    for (int i = 0; i < runningApps + watchedApps; ++i) {
        AppEntry entry;
        const bool watched = i >= runningApps;
        entry.name = QStringLiteral("Progetto %1").arg(i + 1);
        entry.folder = root + QStringLiteral("/projects/progetto-%1").arg(i + 1);
        entry.command = QStringLiteral("exec sleep 3600");
        if (watched)
            entry.url = QStringLiteral("http://localhost:%1").arg(47100 + i);
        QDir().mkpath(entry.folder);
        if (!store.add(entry))
            std::fprintf(stderr, "cannot register app %d\n", i);
    }
}

void startApps(AppDelegate& delegate)
{
    const QList<AppEntry> apps = delegate.store().apps();
    for (int i = 0; i < runningApps && i < apps.size(); ++i)
        delegate.processManager().start(apps.at(i));
}

int runWindowed(int& argc, char** argv)
{
    IdleProgram::Windowed program(argc, argv, registerApps);
    MainWindow* window = program.open();
    startApps(program.delegate());
    window->selectApp(program.delegate().store().apps().constLast().id);
    IdleProgram::measure(QStringLiteral("window shown"), true);

    window->close();
    IdleProgram::measure(QStringLiteral("hidden to tray"), true);
    return 0;
}

int runHeadless(int& argc, char** argv)
{
    const auto home = IdleProgram::makeHome();
    QCoreApplication application(argc, argv);
    AppDelegate delegate(AppDelegate::Interaction{});
    registerApps(delegate.store(), home->path());
    delegate.finishLaunching();
    startApps(delegate);
    IdleProgram::measure(QStringLiteral("headless"), true);
    IdleProgram::stopApps(delegate);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    return IdleProgram::run(argc, argv, "bench_window_idle",
                            {{"windowed", runWindowed}, {"headless", runHeadless}});
}
