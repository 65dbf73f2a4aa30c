#include "IdleProgram.h"

#include "app/AppDelegate.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "ui/dialogs/MessageBoxPrompter.h"
#include "ui/main/MainWindowParts.h"
#include "ui/style/AppTheme.h"
#include "ui/tray/SystemTraySurface.h"
#include "ui/tray/TrayIcon.h"
#include "windowed/DelegateContext.h"
#include "windowed/MainWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace IdleProgram {

namespace {

constexpr int settleMs = 3000;

int measuredSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ORVANE_BENCH_IDLE_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 20;
}

} // namespace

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

void measure(const QString& state, bool withMemory)
{
    runFor(settleMs);
    const int seconds = measuredSeconds();
    const double before = cpuSeconds();
    runFor(seconds * 1000);
    const double used = cpuSeconds() - before;
    std::printf("%s CPU: %.3f s/min\n", qPrintable(state), used * 60.0 / seconds);
    if (withMemory)
        std::printf("%s resident memory: %.1f MB\n", qPrintable(state), residentMB());
    std::fflush(stdout);
}

void stopApps(AppDelegate& delegate)
{
    const QCoro::Task<> stopping = delegate.processManager().stopAll();
    while (!stopping.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

Windowed::Windowed(int& argc, char** argv,
                   const std::function<void(AppStore&, const QString&)>& apps)
    : m_home(makeHome())
    , m_application(argc, argv)
    , m_prompter(std::make_shared<MessageBoxPrompter>())
    , m_delegate(AppDelegate::Interaction{m_prompter})
    , m_context(DelegateContext::of(m_delegate, &m_portWatch))
{
    QApplication::setQuitOnLastWindowClosed(false);
    AppTheme::useFusionStyle();
    apps(m_delegate.store(), m_home->path());
    m_delegate.finishLaunching();
    MainWindow::Parts parts = MainWindowParts::standard(m_context);
    parts.prompter = m_prompter;
    m_windows = std::make_unique<MainWindows>(m_context, std::move(parts));
    m_delegate.router().setHost(m_windows.get());
    m_tray = std::make_unique<TrayIcon>(m_context, m_prompter,
                                        [] { return std::make_unique<SystemTraySurface>(); });
    static_cast<void>(m_tray->start());
}

Windowed::~Windowed()
{
    stopApps(m_delegate);
    m_delegate.router().setHost(nullptr);
}

MainWindow* Windowed::open()
{
    return m_windows->open();
}

int run(int& argc, char** argv, const char* benchmark,
        const std::vector<std::pair<const char*, Phase>>& phases)
{
    if (argc == 3 && qstrcmp(argv[1], "--phase") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const auto& [name, phase] : phases) {
            if (qstrcmp(argv[2], name) == 0)
                return phase(argc, argv);
        }
        return 2;
    }
    QCoreApplication application(argc, argv);
    for (const auto& [name, phase] : phases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--phase"), QString::fromLatin1(name)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s: the %s phase failed\n", benchmark, name);
            return 1;
        }
        std::fputs(child.readAllStandardOutput().constData(), stdout);
    }
    return 0;
}

} // namespace IdleProgram
