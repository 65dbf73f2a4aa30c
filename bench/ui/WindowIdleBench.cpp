// What the program costs while nothing happens: the windowed program (offscreen) with 20
// registered apps, 10 of them running `sleep` and 10 stopped with an address on a local port
// (those are the ones whose port is watched), the main window shown with the list and an app
// selected, then closed to the tray; and the program without windows (--headless) over the same
// apps. Each state reports the processor time it used per minute and its resident memory. Each
// program runs in a process of its own (this executable again), in a private home folder.
// ORVANE_BENCH_IDLE_SECONDS sets how long each state is measured (20 by default).

#include "app/AppDelegate.h"
#include "core/AppStore.h"
#include "core/PortWatch.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "ui/dialogs/MessageBoxPrompter.h"
#include "ui/main/MainWindowParts.h"
#include "ui/style/AppTheme.h"
#include "ui/tray/SystemTraySurface.h"
#include "ui/tray/TrayIcon.h"
#include "windowed/DelegateContext.h"
#include "windowed/MainWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr int runningApps = 10;
constexpr int watchedApps = 10;
constexpr int settleMs = 3000;

int measuredSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ORVANE_BENCH_IDLE_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 20;
}

// User and system time of this process (its children, the apps, are not in it).
double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void measure(const char* state)
{
    runFor(settleMs);
    const int seconds = measuredSeconds();
    const double before = cpuSeconds();
    runFor(seconds * 1000);
    const double used = cpuSeconds() - before;
    std::printf("%s CPU: %.3f s/min\n", state, used * 60.0 / seconds);
    std::printf("%s resident memory: %.1f MB\n", state, residentMB());
    std::fflush(stdout);
}

// A private home with the registry; the environment is set before any application object.
std::unique_ptr<QTemporaryDir> makeHome()
{
    auto root = std::make_unique<QTemporaryDir>();
    const QString base = root->path();
    QDir().mkpath(base + QStringLiteral("/runtime"));
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", (base + QStringLiteral("/home")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/home/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/home/.config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toLocal8Bit());
    return root;
}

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

void stopApps(AppDelegate& delegate)
{
    const QCoro::Task<> stopping = delegate.processManager().stopAll();
    while (!stopping.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

int runWindowed(int& argc, char** argv)
{
    const auto home = makeHome();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    AppTheme::useFusionStyle();
    const auto prompter = std::make_shared<MessageBoxPrompter>();
    AppDelegate::Interaction interaction;
    interaction.prompter = prompter;
    AppDelegate delegate(interaction);
    registerApps(delegate.store(), home->path());
    delegate.finishLaunching();

    PortWatch portWatch;
    const UIContext context = DelegateContext::of(delegate, &portWatch);
    MainWindow::Parts parts = MainWindowParts::standard(context);
    parts.prompter = prompter;
    MainWindows windows(context, std::move(parts));
    delegate.router().setHost(&windows);
    TrayIcon tray(context, prompter, [] { return std::make_unique<SystemTraySurface>(); });
    static_cast<void>(tray.start());

    MainWindow* window = windows.open();
    startApps(delegate);
    window->selectApp(delegate.store().apps().constLast().id);
    measure("window shown");

    window->close();
    measure("hidden to tray");

    stopApps(delegate);
    delegate.router().setHost(nullptr);
    return 0;
}

int runHeadless(int& argc, char** argv)
{
    const auto home = makeHome();
    QCoreApplication application(argc, argv);
    AppDelegate delegate(AppDelegate::Interaction{});
    registerApps(delegate.store(), home->path());
    delegate.finishLaunching();
    startApps(delegate);
    measure("headless");
    stopApps(delegate);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--phase") == 0) {
        if (qstrcmp(argv[2], "windowed") == 0) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return runWindowed(argc, argv);
        }
        if (qstrcmp(argv[2], "headless") == 0)
            return runHeadless(argc, argv);
        return 2;
    }
    QCoreApplication application(argc, argv);
    for (const char* phase : {"windowed", "headless"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--phase"), QString::fromLatin1(phase)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_window_idle: the %s phase failed\n", phase);
            return 1;
        }
        std::fputs(child.readAllStandardOutput().constData(), stdout);
    }
    return 0;
}
