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
)";

} // namespace

int main(int argc, char* argv[])
{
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
