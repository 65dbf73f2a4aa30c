#include "app/HeadlessApplication.h"

#include "app/AppDelegate.h"
#include "app/SignalWatcher.h"
#include "app/SingleInstance.h"
#include "core/AppStore.h"
#include "core/WindowRouter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <memory>
#include <optional>

namespace HeadlessApplication {

int run(std::shared_ptr<Prompter> prompter)
{
    // Before anything can see this copy, so that a signal sent from then on always quits cleanly.
    // SIGHUP too: the end of the terminal or SSH login that started this copy must stop its apps,
    // not leave them behind.
    SignalWatcher stopSignals({SIGTERM, SIGINT, SIGHUP});
    if (!stopSignals.isWatching()) {
        QTextStream(stderr) << "orvane-deploy: cannot watch for SIGTERM, SIGINT and SIGHUP.\n";
        return 1;
    }

    SingleInstance instance;
    if (const std::optional<int> status = instance.claimOrExitStatus())
        return *status;

    AppDelegate::Interaction interaction;
    interaction.prompter = std::move(prompter);
    AppDelegate delegate(interaction);
    instance.setHTTPToken(&delegate.httpToken());
    // Without a main window to load the registry, agents would find no apps.
    if (const auto loaded = delegate.store().load(); !loaded)
        QTextStream(stderr) << "orvane-deploy: " << loaded.error().description() << '\n';

    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, [&delegate] {
        QTextStream(stderr) << "orvane-deploy: asked to show the main window, but this copy runs "
                               "without a window.\n";
        delegate.router().show(std::nullopt);
    });
    QObject::connect(&stopSignals, &SignalWatcher::received, &delegate,
                     [&delegate](int) { static_cast<void>(delegate.requestQuit()); });
    QObject::connect(&delegate, &AppDelegate::readyToQuit, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);

    delegate.finishLaunching();
    return QCoreApplication::exec();
}

} // namespace HeadlessApplication
