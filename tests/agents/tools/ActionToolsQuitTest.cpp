#include "ActionToolsFixture.h"
#include "PostedEvents.h"

// The program quits while agents' calls wait for the user: the service, and the context the
// tools hold weakly, are gone when the user answers. Every handler must notice and change
// nothing, whatever the answer.
class ActionToolsQuitTest : public ActionToolsFixture
{
};

TEST_F(ActionToolsQuitTest, QuestionsAllowedAfterTheServiceWentChangeNothing)
{
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    const QString env = web.folder + QStringLiteral("/.env");
    const QByteArray envBytes = "PORT=1\nHOST=x\n";
    writeFile(env, envBytes);
    holdEveryQuestion();
    makeActionService();
    MCPTestClient& client = connect();

    const QJsonObject webApp{{QStringLiteral("app"), QStringLiteral("web")}};
    const QList<std::pair<QString, QJsonObject>> calls{
        {QStringLiteral("start_app"), webApp},
        {QStringLiteral("restart_app"), webApp},
        {QStringLiteral("remove_app"), webApp},
        {QStringLiteral("update_app"),
         {{QStringLiteral("app"), QStringLiteral("web")},
          {QStringLiteral("command"), QStringLiteral("exit 3")}}},
        {QStringLiteral("add_app"),
         {{QStringLiteral("name"), QStringLiteral("other")},
          {QStringLiteral("folder"), folder(QStringLiteral("other"))},
          {QStringLiteral("command"), QStringLiteral("exit 0")}}},
        {QStringLiteral("delete_env_var"),
         {{QStringLiteral("app"), QStringLiteral("web")},
          {QStringLiteral("key"), QStringLiteral("HOST")}}},
    };
    for (const auto& [tool, arguments] : calls)
        send(client, tool, arguments);
    ASSERT_TRUE(waitUntil([&] { return prompter->pendingCount() == calls.size(); }, 10000));
    const QByteArray registry = readFile(Paths::appsFile());
    const qsizetype answered = client.received().size();

    service.reset();
    while (prompter->pendingCount() > 0)
        prompter->answer(0, allow);
    // The gate hands each answer over through the event loop; the handlers end there.
    deliverPostedEvents();

    EXPECT_FALSE(record(QStringLiteral("web")).isActive());
    EXPECT_TRUE(record(QStringLiteral("web")).lines().isEmpty());
    EXPECT_EQ(readFile(Paths::appsFile()), registry);
    EXPECT_EQ(store.apps().size(), 1);
    EXPECT_EQ(readFile(env), envBytes);
    EXPECT_FALSE(settings.isTrusted(web));
    EXPECT_EQ(client.received().size(), answered);
}
