#include "ActionToolsFixture.h"

#include <csignal>

class ControlToolsStopTest : public ActionToolsFixture
{
protected:
    // Starts the app directly, as the user would, and waits until it is past its shell's start.
    void run(const AppEntry& entry)
    {
        processes.start(entry);
        ASSERT_TRUE(waitForLine(entry.id, QStringLiteral("ready")));
    }
};

TEST_F(ControlToolsStopTest, StopAnswersWithTheStatusAfterTheWait)
{
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    makeActionService();
    EXPECT_JSON_EQ(slowCall(QStringLiteral("stop_app"), arguments(QStringLiteral("web"))),
                   expectedResult(QStringLiteral("web is not running (stopped).")));

    run(web);
    EXPECT_JSON_EQ(
        slowCall(QStringLiteral("stop_app"), arguments(QStringLiteral("web"))),
        expectedResult(QStringLiteral("web is stopped."),
                       QJsonObject{{QStringLiteral("app"), QStringLiteral("web")},
                                   {QStringLiteral("status"), QStringLiteral("stopped")}}));
    EXPECT_FALSE(record(QStringLiteral("web")).isActive());
    EXPECT_TRUE(prompter->asked().isEmpty());
}

TEST_F(ControlToolsStopTest, RestartOfARunningAppAsksLikeAStartAndRunsItAgain)
{
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    makeActionService();
    run(web);
    const qint32 firstGroup = processes.runningGroups().key(QStringLiteral("web"));

    const QJsonObject result =
        slowCall(QStringLiteral("restart_app"), {{QStringLiteral("app"), QStringLiteral("web")},
                                                 {QStringLiteral("wait_seconds"), 0}});
    EXPECT_FALSE(isError(result));
    EXPECT_TRUE(text(result).startsWith(QStringLiteral("web restarted and is running.")))
        << text(result).toStdString();
    EXPECT_EQ(status(result), QStringLiteral("running"));
    ASSERT_EQ(prompter->asked().size(), 1);
    EXPECT_EQ(prompter->asked().first().message,
              QStringLiteral("«test-client» vuole avviare «web»"));
    EXPECT_EQ(countLines(QStringLiteral("web"), QStringLiteral("▶ Avvio di «") + web.command
                                                    + QStringLiteral("» in ") + web.folder),
              2);
    const qint32 secondGroup = processes.runningGroups().key(QStringLiteral("web"));
    EXPECT_NE(secondGroup, 0);
    EXPECT_NE(secondGroup, firstGroup);
}

TEST_F(ControlToolsStopTest, StopAllAsksWithTheCountAndWaitsForEveryGroup)
{
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    const AppEntry api = addApp(QStringLiteral("api"), readySleeper);
    makeActionService();
    EXPECT_JSON_EQ(slowCall(QStringLiteral("stop_all"), {}),
                   expectedResult(QStringLiteral("No app is running.")));
    EXPECT_TRUE(prompter->asked().isEmpty());

    run(web);
    run(api);
    refuseEveryQuestion();
    EXPECT_JSON_EQ(slowCall(QStringLiteral("stop_all"), {}),
                   expectedResult(QStringLiteral("The user declined to arrestare 2 app in Orvane "
                                                 "Deploy."),
                                  {}, true));
    EXPECT_EQ(processes.activeCount(), 2);

    allowEveryQuestion();
    const QList<qint32> groups = processes.runningGroups().keys();
    EXPECT_JSON_EQ(slowCall(QStringLiteral("stop_all"), {}),
                   expectedResult(QStringLiteral("Stopped 2 apps."),
                                  QJsonObject{{QStringLiteral("stopped"), 2}}));
    // Answered once every group was gone.
    for (const qint32 group : groups)
        EXPECT_FALSE(::kill(-group, 0) == 0) << group;
    const MCPConfirmation question{QStringLiteral("test-client"),
                                   QStringLiteral("arrestare 2 app"),
                                   {},
                                   QStringLiteral("Arresta tutte")};
    EXPECT_EQ(prompter->asked(), (QList<Prompt>{question.prompt(), question.prompt()}));
}
