#include "agents/MCPClientConfig.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace MCPClientConfig;

namespace {
const QString plain = QStringLiteral("/opt/orvane/bin/orvane-mcp");
}

TEST(MCPClientConfig, ClientsLabelsAndInstructionsInPickerOrder)
{
    const QList<MCPClient> clients = allClients();
    ASSERT_EQ(clients.size(), 6);
    const char* labels[] = {"Claude Code", "Claude Desktop", "Cursor",
                            "OpenCode",    "Codex CLI",      "VS Code"};
    const char* instructions[] = {
        "Esegui nel Terminale:",
        "Aggiungi a ~/.config/Claude/claude_desktop_config.json, oppure usa il pulsante qui sotto:",
        "Aggiungi a ~/.cursor/mcp.json (o a .cursor/mcp.json nel progetto):",
        "Aggiungi a opencode.json (nel progetto o in ~/.config/opencode/):",
        "Aggiungi a ~/.codex/config.toml:",
        "Aggiungi a .vscode/mcp.json nel progetto (o al file mcp.json del profilo utente):",
    };
    for (qsizetype i = 0; i < clients.size(); ++i) {
        EXPECT_EQ(label(clients.at(i)), QString::fromUtf8(labels[i]));
        EXPECT_EQ(instruction(clients.at(i)), QString::fromUtf8(instructions[i]));
    }
    EXPECT_EQ(clients.first(), MCPClient::claudeCode);
    EXPECT_EQ(clients.last(), MCPClient::vsCode);
}

TEST(MCPClientConfig, SnippetsForAPlainPath)
{
    EXPECT_EQ(snippet(MCPClient::claudeCode, plain),
              u"claude mcp add orvane-deploy -- '/opt/orvane/bin/orvane-mcp'");
    const QString mcpServers =
        QStringLiteral("{\n  \"mcpServers\": {\n    \"orvane-deploy\": {\n      \"command\": "
                       "\"/opt/orvane/bin/orvane-mcp\"\n    }\n  }\n}");
    EXPECT_EQ(snippet(MCPClient::claudeDesktop, plain), mcpServers);
    EXPECT_EQ(snippet(MCPClient::cursor, plain), mcpServers);
    EXPECT_EQ(snippet(MCPClient::openCode, plain),
              u"{\n  \"$schema\": \"https://opencode.ai/config.json\",\n  \"mcp\": {\n    "
              u"\"orvane-deploy\": {\n"
              u"      \"type\": \"local\",\n      \"command\": [\"/opt/orvane/bin/orvane-mcp\"],\n"
              u"      \"enabled\": true\n    }\n  }\n}");
    EXPECT_EQ(snippet(MCPClient::codex, plain),
              u"[mcp_servers.orvane-deploy]\ncommand = \"/opt/orvane/bin/orvane-mcp\"");
    EXPECT_EQ(snippet(MCPClient::vsCode, plain),
              u"{\n  \"servers\": {\n    \"orvane-deploy\": {\n      \"type\": \"stdio\",\n"
              u"      \"command\": \"/opt/orvane/bin/orvane-mcp\"\n    }\n  }\n}");
    for (const MCPClient client : allClients())
        EXPECT_FALSE(snippet(client, plain).endsWith(QLatin1Char('\n')));
}

TEST(MCPClientConfig, SingleQuoteIsQuotedForTheShell)
{
    const QString path = QStringLiteral("/home/me/Bob's Apps/bin/orvane-mcp");
    EXPECT_EQ(snippet(MCPClient::claudeCode, path),
              u"claude mcp add orvane-deploy -- '/home/me/Bob'\\''s Apps/bin/orvane-mcp'");
    EXPECT_EQ(snippet(MCPClient::codex, path),
              u"[mcp_servers.orvane-deploy]\ncommand = \"/home/me/Bob's Apps/bin/orvane-mcp\"");
}

TEST(MCPClientConfig, QuotedPathEscapesAsJSONDoes)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/a \"b\"/c"), QStringLiteral("\"/a \\\"b\\\"/c\"")},
        {QStringLiteral("/a\\b/c"), QStringLiteral("\"/a\\\\b/c\"")},
        {QStringLiteral("/tab\there"), QStringLiteral("\"/tab\\there\"")},
        {QStringLiteral("/x\x01y"), QStringLiteral("\"/x\\u0001y\"")},
        {QString::fromUtf8("/home/zoë/应用/orvane-mcp"),
         QString::fromUtf8("\"/home/zoë/应用/orvane-mcp\"")},
    };
    for (const auto& [path, quoted] : cases) {
        EXPECT_EQ(quotedPath(path), quoted) << path.toStdString();
        EXPECT_FALSE(quotedPath(path).contains(QStringLiteral("\\/")));
        EXPECT_TRUE(
            snippet(MCPClient::vsCode, path).contains(QStringLiteral("\"command\": ") + quoted));
        EXPECT_TRUE(
            snippet(MCPClient::codex, path).endsWith(QStringLiteral("command = ") + quoted));
    }
}

TEST(MCPClientConfig, RelayIsTheLinkBesideTheExecutable)
{
    EXPECT_EQ(relayPathBeside(QStringLiteral("/usr/bin/orvane-deploy")), u"/usr/bin/orvane-mcp");
    EXPECT_EQ(relayPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/orvane-mcp"));
    EXPECT_TRUE(snippet(MCPClient::codex).endsWith(quotedPath(relayPath())));
}
