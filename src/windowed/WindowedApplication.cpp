#include "windowed/WindowedApplication.h"

#include "app/AppDelegate.h"
#include "app/HeadlessApplication.h"
#include "app/SignalWatcher.h"
#include "app/SingleInstance.h"
#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/PortWatch.h"
#include "core/WindowRouter.h"
#include "desktop/DesktopIdentity.h"
#include "ui/dialogs/MessageBoxPrompter.h"
#include "ui/main/MainWindowParts.h"
#include "ui/settings/SettingsOpener.h"
#include "ui/style/AppTheme.h"
#include "ui/tray/SystemTraySurface.h"
#include "ui/tray/TrayIcon.h"
#include "windowed/DelegateContext.h"
#include "windowed/MainWindows.h"
#include "windowed/WindowlessNotice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTextStream>

#include <csignal>

namespace {

// The launch after the appearance is known: the delegate's launch sequence, then the window. A
// start in the background opens it all the same where no tray icon is to be seen: the program would
// run with nothing on screen to say so.
QCoro::Task<> launch(AppTheme& theme, AppDelegate& delegate, MainWindows& windows,
                     const TrayIcon& tray, bool background)
{
    const QPointer<AppDelegate> alive(&delegate);
    QCoro::Task<> appearing = theme.start();
    co_await std::move(appearing);
    if (!alive)
        co_return;
    delegate.finishLaunching();
    if (background && tray.isOnScreen()) {
        // No window loads the registry yet, and agents must find the apps.
        if (const auto loaded = delegate.store().load(); !loaded)
            QTextStream(stderr) << "orvane-deploy: " << loaded.error().description() << '\n';
        co_return;
    }
    windows.open();
}

} // namespace

namespace WindowedApplication {

bool canShowWindows()
{
    return !qgetenv("QT_QPA_PLATFORM").isEmpty() || !qgetenv("DISPLAY").isEmpty()
           || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

int run(int& argc, char** argv, bool background)
{
    if (!canShowWindows()) {
        if (background) {
            QCoreApplication application(argc, argv);
            return HeadlessApplication::run();
        }
        QTextStream(stderr) << "orvane-deploy: no display to show the windows on; use --headless "
                               "to run without a window (see --help).\n";
        return 2;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane Deploy"));
    DesktopIdentity::apply();
    QApplication::setQuitOnLastWindowClosed(false);

    // Before anything can see this copy, so that a signal sent from then on always quits cleanly;
    // SIGHUP too, so that the end of the terminal that started it stops its apps as a quit does.
    SignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP});
    if (!stopSignals.isWatching()) {
        QTextStream(stderr) << "orvane-deploy: cannot watch for SIGTERM, SIGINT and SIGHUP.\n";
        return 1;
    }
    SingleInstance instance;
    if (const std::optional<int> status = instance.claimOrExitStatus())
        return *status;

    AppTheme::useFusionStyle();
    AppTheme theme;
    // One prompter for every question. Those about no window in particular (agents' requests, the
    // quit) go to the main window when one is visible; the windows ask theirs on themselves.
    // Watched: the prompter outlives the windows.
    QPointer<MainWindows> windowsSeen;
    const auto prompter = std::make_shared<MessageBoxPrompter>([&windowsSeen]() -> QWidget* {
        return windowsSeen ? windowsSeen->visibleWindow() : nullptr;
    });
    AppDelegate::Interaction interaction;
    interaction.prompter = prompter;
    AppDelegate delegate(interaction);
    instance.setHTTPToken(&delegate.httpToken());

    PortWatch portWatch;
    const UIContext context = DelegateContext::of(delegate, &portWatch);
    MainWindow::Parts parts = MainWindowParts::standard(context);
    parts.prompter = prompter;
    MainWindows windows(context, std::move(parts));
    windowsSeen = &windows;
    delegate.router().setHost(&windows);
    delegate.router().setOpenMainWindow([&windows] { windows.open(); });

    SettingsContext settingsContext;
    settingsContext.browsers = &delegate.browserCatalog();
    settingsContext.theme = &theme;
    settingsContext.mcpService = &delegate.mcpService();
    settingsContext.httpEndpoint = &delegate.httpEndpoint();
    settingsContext.httpToken = &delegate.httpToken();
    SettingsOpener settings(settingsContext);
    QObject::connect(&windows, &MainWindows::settingsRequested, &settings,
                     [&settings] { settings.open(); });

    const auto quit = [&delegate] { static_cast<void>(delegate.requestQuit()); };
    QObject::connect(&windows, &MainWindows::quitRequested, &delegate, quit);
    TrayIcon tray(context, prompter, [] { return std::make_unique<SystemTraySurface>(); });
    QObject::connect(&tray, &TrayIcon::quitRequested, &delegate, quit);
    if (const auto following = tray.start(); !following)
        QTextStream(stderr) << "orvane-deploy: the tray icon will not follow its setting: "
                            << following.error().description() << '\n';
    const WindowlessNotice notice(windows, tray, delegate.processManager());
    QObject::connect(&stopSignals, &SignalWatcher::received, &delegate, quit);
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate,
                     [&delegate] { delegate.router().show(std::nullopt); });
    QObject::connect(&delegate, &AppDelegate::readyToQuit, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    // A browser installed while the program was in the background shows up on return.
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             delegate.browserCatalog().refresh();
                     });

    static_cast<void>(launch(theme, delegate, windows, tray, background));
    const int status = QApplication::exec();
    delegate.router().setHost(nullptr);
    return status;
}

} // namespace WindowedApplication
