#include "agents/socket/Relay.h"
#include "app/HTTPTokenCommand.h"
#include "app/HeadlessApplication.h"
#include "app/LaunchGuard.h"
#include "windowed/WindowedApplication.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstring>
#include <string_view>

namespace {

constexpr auto usage = R"(Usage: orvane-deploy [option]

Runs the local development apps of your projects, and offers them to AI coding agents through the
Model Context Protocol.

Options:
  --headless     run without any window, for machines without a display; SIGTERM, SIGINT or
                 SIGHUP quits, stopping the running apps
  --background   start with no window shown, only the tray icon (with the window on a desktop
                 that shows no tray; without a display, as --headless does)
  --http-token   print the bearer token of the agents' HTTP endpoint and exit: the one a running
                 copy checks against, else the stored one (creating one when none is stored)
  --help         show this help and exit
  --version      show the version and exit
  --mcp-relay    connect an agent client's standard input and output to the running
                 application (the same as starting the program as orvane-mcp)
)";

} // namespace

int main(int argc, char* argv[])
{
    // Decided before anything else: a relay's standard output carries protocol bytes only.
    if (relayRequested(argc, argv))
        runRelay();

    std::string_view mode;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--version") {
            QTextStream(stdout) << "orvane-deploy " << ORVANE_VERSION << '\n';
            return 0;
        }
        if (argument == "--help") {
            QTextStream(stdout) << usage;
            return 0;
        }
        if (argument != "--headless" && argument != "--background" && argument != "--http-token") {
            QTextStream(stderr) << "orvane-deploy: unknown option " << argv[i] << "; see --help\n";
            return 2;
        }
        if (!mode.empty() && mode != argument) {
            QTextStream(stderr) << "orvane-deploy: " << mode.data() << " and " << argv[i]
                                << " cannot be combined; see --help\n";
            return 2;
        }
        mode = argument;
    }

    if (mode == "--http-token") {
        QCoreApplication application(argc, argv);
        return HTTPTokenCommand::run();
    }

    // Every kind of application runs on its data folder alone: the lock is taken before either
    // kind loads anything and held until the process ends.
    const auto lock = LaunchGuard::claim(argc, argv);
    if (!lock)
        return lock.error();
    if (mode == "--headless") {
        QCoreApplication application(argc, argv);
        return HeadlessApplication::run();
    }
    return WindowedApplication::run(argc, argv, mode == "--background");
}
