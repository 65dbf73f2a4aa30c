// What showing a chatty app's log costs: an app writes 20,000 coloured lines a second for 10
// seconds through the real runner, once with the main window closed (taking the lines in only),
// once with the window showing the app's detail pane and its log following the end, once with
// the log's search open, and once with long lines that the log wraps; then what one change of the
// log's width costs with such a log full.
// Offscreen, so the window paints as it would on a screen, without a display.
#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "env/AppAddresses.h"
#include "env/EnvEditorRegistry.h"
#include "stack/ReadinessTracker.h"
#include "ui/UIContext.h"
#include "ui/detail/AppDetailView.h"
#include "ui/log/LogPanel.h"
#include "ui/log/LogSearchBar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowParts.h"
#include "ui/style/AppTheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <time.h>

#include <sys/resource.h>

namespace {

constexpr int linesPerSecond = 20000;
constexpr int seconds = 10;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto toSeconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// A field of /proc/self/status in kibibytes ("VmRSS", "VmHWM").
double statusMebibytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double threadCPUMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Times, in processor time of the main thread, each event it handles (a paint, a batch of lines,
// a timer): the longest is how long our own work held the thread at once, whatever else the
// machine was doing.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool outermost = m_depth++ == 0;
        const double start = outermost ? threadCPUMs() : 0;
        const bool handled = QApplication::notify(receiver, event);
        if (--m_depth == 0 && outermost)
            m_longestMs = std::max(m_longestMs, threadCPUMs() - start);
        return handled;
    }

    // The longest event since the last call.
    double takeLongestMs() { return std::exchange(m_longestMs, 0.0); }

private:
    int m_depth = 0;
    double m_longestMs = 0;
};

// The longest time between two turns of a 1 ms timer on the main thread, less the 1 ms: how long
// the main thread was held (by our work, or by the machine giving the thread no processor).
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longestNs = std::max(m_longestNs, m_sinceTick.nsecsElapsed());
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_ticker.start();
    }
    [[nodiscard]] double longestMs() const { return static_cast<double>(m_longestNs) / 1e6 - 1.0; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longestNs = 0;
};

// Runs the event loop for a while.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Run
{
    double cpuPerSecond = 0;
    double longestStallMs = 0;
    double longestEventMs = 0;
    double rssWhenFullMiB = 0;
    double rssAtEndMiB = 0;
};

// Starts the app and runs the event loop until it has exited, measuring the program meanwhile;
// the memory it holds once settled is taken `settled` milliseconds in.
Run measure(TimedApplication& application, ProcessManager& manager, const AppEntry& entry,
            int settled = 2000)
{
    AppProcess& process = *manager.process(entry.id);

    Run run;
    QTimer sampler;
    sampler.setSingleShot(true);
    // The log is full after a tenth of a second; two seconds in, everything has settled.
    sampler.setInterval(settled);
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { run.rssWhenFullMiB = statusMebibytes("VmRSS"); });

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    application.takeLongestMs();
    manager.start(entry);
    const StallMeter stalls;
    sampler.start();
    QEventLoop loop;
    QObject::connect(&process, &AppProcess::activityChanged, &loop, [&](bool active) {
        if (!active)
            loop.quit();
    });
    if (process.isActive())
        loop.exec();
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    run.cpuPerSecond = (cpuSeconds() - cpuBefore) / elapsed;
    run.longestStallMs = stalls.longestMs();
    run.longestEventMs = application.takeLongestMs();
    run.rssAtEndMiB = statusMebibytes("VmRSS");
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication application(argc, argv);
    AppTheme::useFusionStyle();
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 1;
    qputenv("HOME", sandbox.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (sandbox.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (sandbox.path() + QStringLiteral("/data")).toUtf8());

    AppStore store(sandbox.filePath(QStringLiteral("apps.json")));
    ProcessManager manager(std::nullopt);
    BrowserCatalog browsers;
    EnvEditorRegistry editors(sandbox.filePath(QStringLiteral("backups")));
    AppAddresses addresses(&store, &editors, &manager);
    ReadinessTracker readiness(&manager);
    WindowRouter router;
    UIContext context{.store = store,
                      .processManager = manager,
                      .browsers = browsers,
                      .envEditors = editors,
                      .addresses = addresses,
                      .readiness = readiness,
                      .router = router};

    const auto addWriter = [&](const QString& name, const QString& mode) {
        AppEntry entry;
        entry.name = name;
        entry.folder = sandbox.path();
        entry.command = QStringLiteral("exec '%1' %2 %3 %4")
                            .arg(QString::fromLocal8Bit(COLOURED_LOG_WRITER))
                            .arg(linesPerSecond)
                            .arg(seconds)
                            .arg(mode);
        const auto added = store.add(entry);
        if (!added)
            std::fprintf(stderr, "%s\n", qPrintable(added.error().description()));
        return added;
    };
    const auto added = addWriter(QStringLiteral("Chatty"), QStringLiteral("short"));
    const auto verbose = addWriter(QStringLiteral("Verbose"), QStringLiteral("long"));
    if (!added || !verbose)
        return 1;

    // The program's own main window, closed at first, as after the user closed it.
    MainWindow window(context, MainWindowParts::standard(context));
    window.resize(1280, 900);

    // What the machine itself does to a waiting main thread, for comparison.
    double idleStall = 0;
    {
        const StallMeter stalls;
        runFor(3000);
        idleStall = stalls.longestMs();
    }
    const Run closed = measure(application, manager, *added);
    window.show();
    window.selectApp(added->id);
    // The first layout and paint of the window are not part of following a log.
    runFor(1000);
    auto* detail = window.findChild<AppDetailView*>();
    if (!detail) {
        std::fprintf(stderr, "bench_log_view: the window shows no detail pane\n");
        return 1;
    }
    const Run open = measure(application, manager, *added);
    // The same with the log's search open on a word of every fourth line.
    detail->logPanel().searchBar().open();
    detail->logPanel().searchBar().field().setText(QStringLiteral("ERROR"));
    const Run searching = measure(application, manager, *added);
    detail->logPanel().searchBar().close();

    // Long lines, wrapped within the log's width, with the log following the end.
    window.selectApp(verbose->id);
    runFor(1000);
    // Rows of several visual lines: fewer of them fill the view, so the laid-out lines kept for
    // drawing again take longer to reach their number.
    const Run wrapping = measure(application, manager, *verbose, 5000);
    // The log is full of them: narrowing the window wraps every line again.
    runFor(500);
    application.takeLongestMs();
    window.resize(1100, 900);
    runFor(500);
    const double rewrapMs = application.takeLongestMs();

    std::printf("cpu_per_log_second_window_closed: %.3f s\n", closed.cpuPerSecond);
    std::printf("cpu_per_log_second_window_open: %.3f s\n", open.cpuPerSecond);
    std::printf("cpu_added_by_window: %.3f s\n", open.cpuPerSecond - closed.cpuPerSecond);
    std::printf("cpu_per_log_second_searching: %.3f s\n", searching.cpuPerSecond);
    std::printf("cpu_per_log_second_long_lines: %.3f s\n", wrapping.cpuPerSecond);
    std::printf("longest_stall_idle: %.1f ms\n", idleStall);
    std::printf("longest_stall_window_closed: %.1f ms\n", closed.longestStallMs);
    std::printf("longest_stall_window_open: %.1f ms\n", open.longestStallMs);
    std::printf("longest_stall_long_lines: %.1f ms\n", wrapping.longestStallMs);
    std::printf("longest_main_thread_event_window_closed: %.1f ms\n", closed.longestEventMs);
    std::printf("longest_main_thread_event_window_open: %.1f ms\n", open.longestEventMs);
    std::printf("longest_main_thread_event_searching: %.1f ms\n", searching.longestEventMs);
    std::printf("longest_main_thread_event_long_lines: %.1f ms\n", wrapping.longestEventMs);
    std::printf("longest_main_thread_event_narrowing_full_log: %.1f ms\n", rewrapMs);
    std::printf("rss_growth_after_log_full: %.1f MiB\n", open.rssAtEndMiB - open.rssWhenFullMiB);
    std::printf("rss_growth_after_log_full_long_lines: %.1f MiB\n",
                wrapping.rssAtEndMiB - wrapping.rssWhenFullMiB);
    std::printf("peak_memory: %.1f MiB\n", statusMebibytes("VmHWM"));
    return 0;
}
