#include "agents/MCPClientConfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace MCPClientConfig {

QList<MCPClient> allClients()
{
    return {MCPClient::claudeCode, MCPClient::claudeDesktop, MCPClient::cursor,
            MCPClient::openCode,   MCPClient::codex,         MCPClient::vsCode};
}

QString label(MCPClient client)
{
    switch (client) {
    case MCPClient::claudeCode:
        return QStringLiteral("Claude Code");
    case MCPClient::claudeDesktop:
        return QStringLiteral("Claude Desktop");
    case MCPClient::cursor:
        return QStringLiteral("Cursor");
    case MCPClient::openCode:
        return QStringLiteral("OpenCode");
    case MCPClient::codex:
        return QStringLiteral("Codex CLI");
    case MCPClient::vsCode:
        return QStringLiteral("VS Code");
    }
    Q_UNREACHABLE();
    return {};
}

QString instruction(MCPClient client)
{
    switch (client) {
    case MCPClient::claudeCode:
        return QStringLiteral("Esegui nel Terminale:");
    case MCPClient::claudeDesktop:
        return QStringLiteral("Aggiungi a ~/.config/Claude/claude_desktop_config.json, oppure usa "
                              "il pulsante qui sotto:");
    case MCPClient::cursor:
        return QStringLiteral("Aggiungi a ~/.cursor/mcp.json (o a .cursor/mcp.json nel progetto):");
    case MCPClient::openCode:
        return QStringLiteral("Aggiungi a opencode.json (nel progetto o in ~/.config/opencode/):");
    case MCPClient::codex:
        return QStringLiteral("Aggiungi a ~/.codex/config.toml:");
    case MCPClient::vsCode:
        return QStringLiteral(
            "Aggiungi a .vscode/mcp.json nel progetto (o al file mcp.json del profilo utente):");
    }
    Q_UNREACHABLE();
    return {};
}

QString snippet(MCPClient client, const QString& relayPath)
{
    const QString q = quotedPath(relayPath);
    switch (client) {
    case MCPClient::claudeCode: {
        QString shellQuoted = relayPath;
        shellQuoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QStringLiteral("claude mcp add orvane-deploy -- '") + shellQuoted
               + QLatin1Char('\'');
    }
    case MCPClient::claudeDesktop:
    case MCPClient::cursor:
        return QStringLiteral(
                   "{\n  \"mcpServers\": {\n    \"orvane-deploy\": {\n      \"command\": ")
               + q + QStringLiteral("\n    }\n  }\n}");
    case MCPClient::openCode:
        return QStringLiteral(
                   "{\n  \"$schema\": \"https://opencode.ai/config.json\",\n  \"mcp\": {\n"
                   "    \"orvane-deploy\": {\n      \"type\": \"local\",\n      \"command\": [")
               + q + QStringLiteral("],\n      \"enabled\": true\n    }\n  }\n}");
    case MCPClient::codex:
        return QStringLiteral("[mcp_servers.orvane-deploy]\ncommand = ") + q;
    case MCPClient::vsCode:
        return QStringLiteral(
                   "{\n  \"servers\": {\n    \"orvane-deploy\": {\n      \"type\": \"stdio\",\n"
                   "      \"command\": ")
               + q + QStringLiteral("\n    }\n  }\n}");
    }
    Q_UNREACHABLE();
    return {};
}

QString snippet(MCPClient client)
{
    return snippet(client, relayPath());
}

QString relayPath()
{
    const QString executable = QCoreApplication::instance()
                                   ? QCoreApplication::applicationFilePath()
                                   : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return relayPathBeside(executable);
}

QString relayPathBeside(const QString& executable)
{
    return QFileInfo(executable).absolutePath() + QStringLiteral("/orvane-mcp");
}

QString quotedPath(const QString& path)
{
    const QByteArray array = QJsonDocument(QJsonArray{path}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace MCPClientConfig
