#include "agents/Relay.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstring>

namespace {

constexpr auto usage = R"(Usage: orvane-deploy [option]

Runs the local development apps of your projects, and offers them to AI coding agents through the
Model Context Protocol.

Options:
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "orvane-deploy " << ORVANE_VERSION << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            QTextStream(stdout) << usage;
            return 0;
        }
    }
    QTextStream(stderr) << "orvane-deploy: nothing to do yet; see --help\n";
    return 2;
}
