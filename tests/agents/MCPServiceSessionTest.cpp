#include "MCPServiceFixture.h"

#include <QSignalSpy>

namespace {

const QString disabledText = QStringLiteral(
    "Gli agenti AI sono disattivati. Abilitali in Orvane Deploy \u203a Impostazioni \u203a "
    "Agenti AI.");

QJsonObject client(const QString& name, std::optional<QString> title = std::nullopt)
{
    QJsonObject info{{QStringLiteral("name"), name},
                     {QStringLiteral("version"), QStringLiteral("1")}};
    if (title)
        info.insert(QStringLiteral("title"), *title);
    return info;
}

QStringList toolNames(const QJsonObject& response)
{
    QStringList names;
    const QJsonArray tools = response.value(QStringLiteral("result"))
                                 .toObject()
                                 .value(QStringLiteral("tools"))
                                 .toArray();
    for (const QJsonValue tool : tools)
        names.append(tool.toObject().value(QStringLiteral("name")).toString());
    return names;
}

} // namespace

class MCPServiceSessionTest : public MCPServiceFixture
{
};

TEST_F(MCPServiceSessionTest, InitializeAnswersWithTheServerIdentity)
{
    makeService();
    MCPTestClient& session = connect(std::nullopt);
    const auto response = initialize(session, client(QStringLiteral("claude-code")));
    ASSERT_TRUE(response);
    const QJsonObject result = response->value(QStringLiteral("result")).toObject();
    EXPECT_JSON_EQ(result.value(QStringLiteral("serverInfo")).toObject(),
                   (QJsonObject{{QStringLiteral("name"), QStringLiteral("orvane-deploy")},
                                {QStringLiteral("version"), QStringLiteral(ORVANE_VERSION)},
                                {QStringLiteral("title"), QStringLiteral("Orvane Deploy")}}));
    EXPECT_EQ(result.value(QStringLiteral("instructions")).toString(),
              QStringLiteral("Orvane Deploy manages local development apps on this computer. Use "
                             "list_apps first; refer to apps by id or exact name. Values of "
                             "sensitive .env variables (secrets, tokens, passwords, keys) may be "
                             "masked."));
}

TEST_F(MCPServiceSessionTest, DisabledAgentsFailInitializeListNothingAndRefuseCalls)
{
    makeService();
    MCPTestClient& open = connect(); // initialized while enabled
    ASSERT_TRUE(settings.setEnabled(false));

    MCPTestClient& late = connect(std::nullopt);
    const auto refused = initialize(late, client(QStringLiteral("cursor")));
    ASSERT_TRUE(refused);
    EXPECT_JSON_EQ(
        refused->value(QStringLiteral("error")).toObject(),
        (QJsonObject{{QStringLiteral("code"), -32603}, {QStringLiteral("message"), disabledText}}));

    const auto list = open.request(nextRequestID++, QStringLiteral("tools/list"), QJsonObject());
    ASSERT_TRUE(list);
    EXPECT_TRUE(toolNames(*list).isEmpty());
    EXPECT_JSON_EQ(call(QStringLiteral("list_apps")), expectedResult(disabledText, {}, true));
    ASSERT_EQ(service->activity()->entries().size(), 1);
    EXPECT_EQ(service->activity()->entries().at(0).outcome, MCPActivityLog::Outcome::failed);
    EXPECT_EQ(service->activity()->entries().at(0).message, disabledText);
}

TEST_F(MCPServiceSessionTest, ToolsListOffersTheReadToolsAsReadOnlyAndFollowsTheSettings)
{
    MCPTestClient& session = connect();
    const auto list = session.request(nextRequestID++, QStringLiteral("tools/list"), QJsonObject());
    ASSERT_TRUE(list);
    EXPECT_EQ(toolNames(*list),
              (QStringList{QStringLiteral("list_apps"), QStringLiteral("get_app"),
                           QStringLiteral("get_logs"), QStringLiteral("detect_project"),
                           QStringLiteral("list_env_files"), QStringLiteral("read_env"),
                           QStringLiteral("wait_for_apps")}));
    for (const QJsonValue tool : list->value(QStringLiteral("result"))
                                     .toObject()
                                     .value(QStringLiteral("tools"))
                                     .toArray()) {
        EXPECT_JSON_EQ(tool.toObject().value(QStringLiteral("annotations")).toObject(),
                       (QJsonObject{{QStringLiteral("readOnlyHint"), true}}));
    }

    const QJsonArray listed =
        list->value(QStringLiteral("result")).toObject().value(QStringLiteral("tools")).toArray();
    const QJsonObject appProperty{{QStringLiteral("type"), QStringLiteral("string")},
                                  {QStringLiteral("description"),
                                   QStringLiteral("App id or exact name (case-insensitive).")}};
    EXPECT_JSON_EQ(
        listed.at(2).toObject(),
        (QJsonObject{
            {QStringLiteral("name"), QStringLiteral("get_logs")},
            {QStringLiteral("description"),
             QStringLiteral("Last lines of an app's output since it was started from Orvane Deploy "
                            "(stdout, stderr and Orvane Deploy messages). Sensitive .env values "
                            "are masked.")},
            {QStringLiteral("inputSchema"),
             QJsonObject{
                 {QStringLiteral("type"), QStringLiteral("object")},
                 {QStringLiteral("properties"),
                  QJsonObject{{QStringLiteral("app"), appProperty},
                              {QStringLiteral("lines"),
                               QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                           {QStringLiteral("description"),
                                            QStringLiteral("Number of lines, default 200, "
                                                           "maximum 2000.")}}}}},
                 {QStringLiteral("required"), QJsonArray{QStringLiteral("app")}}}},
            {QStringLiteral("annotations"), QJsonObject{{QStringLiteral("readOnlyHint"), true}}}}));
    // A tool without arguments: empty properties and no "required".
    EXPECT_JSON_EQ(listed.at(0).toObject().value(QStringLiteral("inputSchema")).toObject(),
                   (QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                                {QStringLiteral("properties"), QJsonObject()}}));
}

TEST_F(MCPServiceSessionTest, RefusedAndUnknownToolsAreErrorResultsAndRecorded)
{
    setApps({app(QStringLiteral("web"), QStringLiteral("Web"), folder(QStringLiteral("web")))});
    struct Case
    {
        QString tool;
        QJsonObject arguments;
        QString text;
        std::optional<QString> app;
    };
    const QList<Case> cases{
        {QStringLiteral("start_app"),
         {{QStringLiteral("app"), QStringLiteral("web")}},
         QStringLiteral("The tool 'start_app' is not allowed in Orvane Deploy \u203a Settings "
                        "\u203a AI agents."),
         QStringLiteral("web")},
        {QStringLiteral("deploy"),
         {{QStringLiteral("name"), QStringLiteral("site")}},
         QStringLiteral("Unknown tool 'deploy'."),
         QStringLiteral("site")},
        {QStringLiteral("LIST_APPS"),
         {{QStringLiteral("app"), 3}},
         QStringLiteral("Unknown tool 'LIST_APPS'."),
         std::nullopt},
    };
    for (const Case& c : cases) {
        const QJsonObject response = callResponse(c.tool, c.arguments);
        EXPECT_FALSE(response.contains(QStringLiteral("error")));
        EXPECT_JSON_EQ(response.value(QStringLiteral("result")).toObject(),
                       expectedResult(c.text, {}, true));
        const MCPActivityLog::Entry entry = service->activity()->entries().last();
        EXPECT_EQ(entry.tool, c.tool);
        EXPECT_EQ(entry.app, c.app);
        EXPECT_EQ(entry.outcome, MCPActivityLog::Outcome::failed);
        EXPECT_EQ(entry.message, c.text);
    }
}

TEST_F(MCPServiceSessionTest, ClientNameComesFromTitleElseNameElseTheDefault)
{
    setApps({app(QStringLiteral("web"), QStringLiteral("Web"), folder(QStringLiteral("web")))});
    makeService();
    MCPTestClient& titled =
        connect(client(QStringLiteral("claude-code"), QStringLiteral("Claude Code")));
    MCPTestClient& named = connect(client(QStringLiteral("cursor")));
    callResponse(QStringLiteral("list_apps"), {}, &titled);
    callResponse(QStringLiteral("get_app"),
                 QJsonObject{{QStringLiteral("app"), QStringLiteral("web")}}, &named);
    const QList<MCPActivityLog::Entry>& entries = service->activity()->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).client, QStringLiteral("Claude Code"));
    EXPECT_EQ(entries.at(0).app, std::nullopt);
    EXPECT_EQ(entries.at(0).outcome, MCPActivityLog::Outcome::succeeded);
    EXPECT_EQ(entries.at(0).message, std::nullopt);
    EXPECT_EQ(entries.at(1).client, QStringLiteral("cursor"));
    EXPECT_EQ(entries.at(1).app, QStringLiteral("web"));

    // Before any initialize the session knows no name; a direct call made for it is recorded
    // under the default.
    const MCPToolResult result = QCoro::waitFor(MCPService::callTool(
        service.get(), QStringLiteral("list_apps"), {}, MCPService::defaultClientName));
    EXPECT_FALSE(result.isError);
    EXPECT_EQ(entries.last().client, QStringLiteral("Agente AI"));
}

TEST_F(MCPServiceSessionTest, LongErrorsReachTheAgentWholeAndTheLogCut)
{
    const QString longName = QString(1000, QLatin1Char('x'));
    const QString expected = QStringLiteral("No app with id or name '") + longName
                             + QStringLiteral("'. Use list_apps to see the registered apps.");
    const QJsonObject result =
        call(QStringLiteral("get_app"), QJsonObject{{QStringLiteral("app"), longName}});
    EXPECT_JSON_EQ(result, expectedResult(expected, {}, true));
    const MCPActivityLog::Entry entry = service->activity()->entries().last();
    EXPECT_EQ(entry.message, expected.left(300));
    EXPECT_EQ(entry.app, longName);
}

TEST_F(MCPServiceSessionTest, SessionsAreCountedUntilTheirTransportCloses)
{
    makeService();
    QSignalSpy changes(service.get(), &MCPService::activeSessionCountChanged);
    connect();
    connect(std::nullopt);
    EXPECT_EQ(service->activeSessionCount(), 2);
    clientEnds.front()->close();
    EXPECT_TRUE(waitUntil([&] { return service->activeSessionCount() == 1; }, 10000));
    // The other session still answers.
    const auto ping = clients.back()->request(nextRequestID++, QStringLiteral("ping"));
    EXPECT_TRUE(ping && ping->contains(QStringLiteral("result")));
    clientEnds.back()->close();
    EXPECT_TRUE(waitUntil([&] { return service->activeSessionCount() == 0; }, 10000));
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes.at(1).at(0).toInt(), 2);
    EXPECT_EQ(changes.at(3).at(0).toInt(), 0);
}

TEST_F(MCPServiceSessionTest, AClosedTransportIsRefusedAndNotCounted)
{
    makeService();
    auto [clientEnd, serverEnd] = MCPMemoryTransport::createPair();
    serverEnd->close();
    const auto started = service->serve(serverEnd.release());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind, MCPStartError::Kind::transportClosed);
    EXPECT_EQ(service->activeSessionCount(), 0);
}
