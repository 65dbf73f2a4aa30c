// What apps that write very long lines cost in memory: two apps write lines of 100 KB as fast as
// they can for 20 seconds, through the real process manager, one of them in colour. The
// program's resident memory before the start, at its peak, at the end, and after both logs are
// cleared as "Svuota" clears them; once with the main window closed and once with it showing the
// plain app's log following its end (offscreen). Each runs in a process of its own, so that its
// peak is its own.
#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "env/AppAddresses.h"
#include "env/EnvEditorRegistry.h"
#include "stack/ReadinessTracker.h"
#include "ui/UIContext.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowParts.h"
#include "ui/style/AppTheme.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int lineBytes = 100 * 1024;
constexpr int seconds = 20;

// A field of /proc/self/status in kibibytes ("VmRSS", "VmHWM"), in MiB.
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

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

AppEntry writerEntry(AppStore& store, const QString& name, const QString& folder, const char* style)
{
    AppEntry entry;
    entry.name = name;
    entry.folder = folder;
    entry.command = QStringLiteral("exec '%1' %2 %3 %4")
                        .arg(QString::fromLocal8Bit(LONG_LINE_WRITER))
                        .arg(lineBytes)
                        .arg(seconds)
                        .arg(QLatin1String(style));
    const auto added = store.add(entry);
    if (!added) {
        std::fprintf(stderr, "%s\n", qPrintable(added.error().description()));
        std::exit(1);
    }
    return *added;
}

// One run: with the window shown or not.
int measure(bool windowShown)
{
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

    const AppEntry shown = writerEntry(store, QStringLiteral("Documenti"), sandbox.path(), "plain");
    const AppEntry hidden =
        writerEntry(store, QStringLiteral("Colorato"), sandbox.path(), "coloured");

    // The program's own main window; closed, as after the user closed it, or showing a log.
    MainWindow window(context, MainWindowParts::standard(context));
    window.resize(1280, 900);
    if (windowShown) {
        window.show();
        window.selectApp(shown.id);
    }
    runFor(1000);
    const double before = statusMebibytes("VmRSS");

    AppProcess& shownProcess = *manager.process(shown.id);
    AppProcess& hiddenProcess = *manager.process(hidden.id);
    manager.start(shown);
    manager.start(hidden);
    QEventLoop loop;
    const auto quitWhenBothEnded = [&] {
        if (!shownProcess.isActive() && !hiddenProcess.isActive())
            loop.quit();
    };
    QObject::connect(&shownProcess, &AppProcess::activityChanged, &loop, quitWhenBothEnded);
    QObject::connect(&hiddenProcess, &AppProcess::activityChanged, &loop, quitWhenBothEnded);
    QTimer::singleShot((seconds + 30) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    // The last output and the window's last update.
    runFor(500);
    const double atEnd = statusMebibytes("VmRSS");
    const qint64 lines = shownProcess.nextLineID() + hiddenProcess.nextLineID();
    const double heldMiB =
        static_cast<double>(shownProcess.textBytes() + hiddenProcess.textBytes()) / 1048576.0;

    manager.clearLog(shown.id);
    manager.clearLog(hidden.id);
    runFor(500);
    const double afterClear = statusMebibytes("VmRSS");

    const char* run = windowShown ? "window_open" : "window_closed";
    std::printf("%s_rss_before_start: %.1f MiB\n", run, before);
    std::printf("%s_peak_resident_memory: %.1f MiB\n", run, statusMebibytes("VmHWM"));
    std::printf("%s_rss_at_end: %.1f MiB\n", run, atEnd);
    std::printf("%s_log_text_held_at_end: %.1f MiB\n", run, heldMiB);
    std::printf("%s_rss_after_clearing_both_logs: %.1f MiB\n", run, afterClear);
    std::printf("%s_rss_after_clear_above_before: %.1f MiB\n", run, afterClear - before);
    std::printf("%s_lines_per_second: %.0f lines/s\n", run, static_cast<double>(lines) / seconds);
    std::fflush(stdout);
    return shownProcess.isActive() || hiddenProcess.isActive() ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AppTheme::useFusionStyle();
    const QStringList arguments = application.arguments();
    if (arguments.size() == 2)
        return measure(arguments.at(1) == QLatin1String("open"));
    int result = 0;
    for (const QString& run : {QStringLiteral("closed"), QStringLiteral("open")}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(application.applicationFilePath(), {run});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0)
            result = 1;
    }
    return result;
}
