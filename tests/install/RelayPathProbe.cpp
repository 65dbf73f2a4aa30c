// Stands in for the program wherever a test copies it: prints the Claude Code command that the
// settings window offers, then adds the relay to Claude Desktop's configuration as its button does.
// Both name the relay beside the running executable.

#include "agents/ClaudeDesktopConfig.h"
#include "agents/MCPClientConfig.h"
#include "core/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    QTextStream(stdout) << MCPClientConfig::snippet(MCPClient::claudeCode) << '\n';
    const auto installed = ClaudeDesktopConfig::install(
        Paths::claudeDesktopConfig(), MCPClientConfig::relayPath(), QDateTime::currentDateTime());
    if (!installed) {
        QTextStream(stderr) << installed.error().description() << '\n';
        return 1;
    }
    return 0;
}
