#pragma once

#include <QList>
#include <QString>

// The agent clients whose configuration the settings window offers, in the picker's order.
enum class MCPClient
{
    claudeCode,
    claudeDesktop,
    cursor,
    openCode,
    codex,
    vsCode
};

// What each client needs to be told to start the relay as a local server.
namespace MCPClientConfig {

[[nodiscard]] QList<MCPClient> allClients();
[[nodiscard]] QString label(MCPClient client);
// The Italian line shown above the snippet.
[[nodiscard]] QString instruction(MCPClient client);

// The text to paste into the client's configuration, registering the server "orvane-deploy" as
// the program at `relayPath`. No trailing line feed.
[[nodiscard]] QString snippet(MCPClient client, const QString& relayPath);
// The same for the relay beside the running executable.
[[nodiscard]] QString snippet(MCPClient client);

// The `orvane-mcp` link beside the running executable (build and install trees both have it).
[[nodiscard]] QString relayPath();
[[nodiscard]] QString relayPathBeside(const QString& executable);

// `path` as a JSON string literal, quotes included: "/" is not escaped and non-ASCII text stays
// as it is; quotes, backslashes and control characters are escaped.
[[nodiscard]] QString quotedPath(const QString& path);

} // namespace MCPClientConfig
