/*
 * Tests the start_app tool and the control tools around it. It covers the confirmation question,
 * the trust kept for an approved command, the report of the first output lines, and the refusal
 * when the app's port is taken. start goes through slowCall and passes wait_seconds. startQuestion
 * builds the prompt that the prompter is expected to have recorded. Tests that do not study
 * questions turn confirmation off through settings first.
 */
#include "../../core/PortGuardTestSupport.h"
#include "ActionToolsFixture.h"
#include "agents/tools/MCPText.h"

class ControlToolsStartTest : public ActionToolsFixture
{
protected:
    // wait_seconds defaults to 0. The report still waits at least the settle time, as a later test
    // measures.
    QJsonObject start(const QString& appID, int waitSeconds = 0)
    {
        return slowCall(
            QStringLiteral("start_app"),
            {{QStringLiteral("app"), appID}, {QStringLiteral("wait_seconds"), waitSeconds}});
    }

    // This is the expected confirmation: a client label, an action phrase with the app name in
    // guillemets, the command and folder as details, and the label of the confirm button.
    static MCPConfirmation startQuestion(const AppEntry& app)
    {
        return {
            QStringLiteral("test-client"),
            QStringLiteral("avviare «") + app.name + QStringLiteral("»"),
            {QStringLiteral("Comando: ") + app.command, QStringLiteral("Cartella: ") + app.folder},
            QStringLiteral("Avvia")};
    }
};

TEST_F(ControlToolsStartTest, AnAllowedStartTrustsTheCommandUntilTheCommandChanges)
{
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    makeActionService();

    const QJsonObject first = start(QStringLiteral("web"));
    EXPECT_EQ(status(first), QStringLiteral("running"));
    // The first start asks exactly one question, the one startQuestion builds.
    EXPECT_EQ(prompter->asked(), QList<Prompt>{startQuestion(web).prompt()});
    EXPECT_TRUE(settings.isTrusted(web));

    // Waiting for "ready" makes sure the run is up before it is stopped.
    ASSERT_TRUE(waitForLine(QStringLiteral("web"), QStringLiteral("ready")));
    EXPECT_EQ(status(slowCall(QStringLiteral("stop_app"), arguments(QStringLiteral("web")))),
              QStringLiteral("stopped"));
    EXPECT_EQ(status(start(QStringLiteral("web"))), QStringLiteral("running"));
    EXPECT_EQ(prompter->asked().size(), 1) << "a trusted command is started without asking";

    // A changed command withdraws the approval, and the next start asks about the new one.
    ASSERT_TRUE(waitUntil(
        [&] { return countLines(QStringLiteral("web"), QStringLiteral("ready")) == 2; }, 15000));
    slowCall(QStringLiteral("stop_app"), arguments(QStringLiteral("web")));
    const QString changed = QStringLiteral("exec sh -c 'echo again; exec sleep 60'");
    const QJsonObject updated =
        call(QStringLiteral("update_app"), {{QStringLiteral("app"), QStringLiteral("web")},
                                            {QStringLiteral("command"), changed}});
    EXPECT_EQ(text(updated), QStringLiteral("Updated web."));
    EXPECT_FALSE(settings.trustedCommands().contains(QStringLiteral("web")));
    AppEntry changedWeb = web;
    changedWeb.command = changed;
    EXPECT_EQ(status(start(QStringLiteral("web"))), QStringLiteral("running"));
    // The third question, at index 2, is the start of the changed command. The first was the
    // original start.
    ASSERT_EQ(prompter->asked().size(), 3);
    EXPECT_EQ(prompter->asked().at(2), startQuestion(changedWeb).prompt());
    // Trust is now held for the changed command instead of the old one.
    EXPECT_TRUE(settings.isTrusted(changedWeb));
}

TEST_F(ControlToolsStartTest, ARefusedStartStartsNothingAndIsRecordedAsDenied)
{
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    makeActionService();
    refuseEveryQuestion();
    const QJsonObject result = start(QStringLiteral("web"));
    // The refusal is an error result whose text quotes the action phrase from the question.
    EXPECT_JSON_EQ(result, expectedResult(QStringLiteral("The user declined to avviare «web» in "
                                                         "Orvane Deploy."),
                                          {}, true));
    EXPECT_EQ(service->activity()->entries().last().outcome, MCPActivityLog::Outcome::denied);
    // An empty log shows that no process was started.
    EXPECT_TRUE(record(QStringLiteral("web")).lines().isEmpty());
    EXPECT_FALSE(settings.isTrusted(web));
}

TEST_F(ControlToolsStartTest, WithoutConfirmControlStartsRestartsAndStopAllNeverAsk)
{
    ASSERT_TRUE(settings.setConfirmControl(false));
    addApp(QStringLiteral("web"), readySleeper);
    makeActionService();
    // A restart of a stopped app starts it and reports running.
    EXPECT_EQ(status(slowCall(QStringLiteral("restart_app"),
                              {{QStringLiteral("app"), QStringLiteral("web")},
                               {QStringLiteral("wait_seconds"), 0}})),
              QStringLiteral("running"));
    ASSERT_TRUE(waitForLine(QStringLiteral("web"), QStringLiteral("ready")));
    // start on a running app answers with a plain message and starts nothing.
    EXPECT_EQ(text(start(QStringLiteral("web"))), QStringLiteral("web is already running."));
    EXPECT_JSON_EQ(slowCall(QStringLiteral("stop_all"), {}),
                   expectedResult(QStringLiteral("Stopped 1 apps."),
                                  QJsonObject{{QStringLiteral("stopped"), 1}}));
    EXPECT_FALSE(record(QStringLiteral("web")).isActive());
    EXPECT_TRUE(prompter->asked().isEmpty());
    // With confirmation off, nothing is recorded as trusted either.
    EXPECT_TRUE(settings.trustedCommands().isEmpty());
}

TEST_F(ControlToolsStartTest, AnAppThatExitsAtOnceEndsTheWaitWithItsFailureAndOutput)
{
    ASSERT_TRUE(settings.setConfirmControl(false));
    // The command prints two lines and false exits with code 1, so the report is an error holding
    // failed (exit code 1) and both lines.
    addApp(QStringLiteral("web"), QStringLiteral("echo one; echo two; false"));
    makeActionService();
    // Asked to wait far longer than allowed; the exit ends the wait.
    EXPECT_JSON_EQ(
        start(QStringLiteral("web"), 60),
        expectedResult(
            QStringLiteral("web is failed (exit code 1).\nFirst lines of "
                           "output:\none\ntwo"),
            QJsonObject{{QStringLiteral("app"), QStringLiteral("web")},
                        {QStringLiteral("status"), QStringLiteral("failed (exit code 1)")},
                        {QStringLiteral("output"),
                         QJsonArray{QStringLiteral("one"), QStringLiteral("two")}}},
            true));
}

TEST_F(ControlToolsStartTest,
       TheReportGivesTheFirstTwentyOutputLinesMaskedAfterAtLeastTheSettleTime)
{
    ASSERT_TRUE(settings.setConfirmControl(false));
    // The command prints a token line, then 25 numbers, then ready, so the first twenty lines end
    // at 19.
    const AppEntry web =
        addApp(QStringLiteral("web"),
               QStringLiteral(
                   "echo 'token tok123secret'; seq 1 25; exec sh -c 'echo ready; exec sleep 60'"));
    // The .env file makes tok123secret a sensitive value to mask in the report.
    writeFile(web.folder + QStringLiteral("/.env"), "API_TOKEN=tok123secret\n");
    makeActionService();
    start(QStringLiteral("web"));
    ASSERT_TRUE(waitForLine(QStringLiteral("web"), QStringLiteral("ready")));
    slowCall(QStringLiteral("stop_app"), arguments(QStringLiteral("web")));
    // The first run must be fully inactive before the second start, or start would find the app
    // running.
    ASSERT_TRUE(waitUntilInactive(QStringLiteral("web")));

    // The log keeps the first run, so the report of the second start shows its first lines.
    QElapsedTimer clock;
    clock.start();
    const QJsonObject result = start(QStringLiteral("web"), 0);
    EXPECT_GE(clock.elapsed(), 400) << "the settle time is at least half a second";
    // Twenty lines are expected: the masked token line plus 1 to 19. Numbers 20 to 25 and ready
    // fall outside.
    QStringList lines{QStringLiteral("token ") + MCPText::mask};
    for (int i = 1; i <= 19; ++i)
        lines.append(QString::number(i));
    EXPECT_JSON_EQ(
        result,
        expectedResult(QStringLiteral("web started and is running.\nFirst lines "
                                      "of output:\n")
                           + lines.join(QLatin1Char('\n')),
                       QJsonObject{{QStringLiteral("app"), QStringLiteral("web")},
                                   {QStringLiteral("status"), QStringLiteral("running")},
                                   {QStringLiteral("output"), QJsonArray::fromStringList(lines)}}));
}

TEST_F(ControlToolsStartTest, TheReportMasksSecretsThatDoNotWinTheMerge)
{
    ASSERT_TRUE(settings.setConfirmControl(false));
    // The echo prints the .env.local override and the second of two API_KEY values, and the test
    // expects both masked.
    const AppEntry web = addApp(QStringLiteral("web"),
                                QStringLiteral("echo 'local-token second-key'; exec sleep 60"));
    writeFile(web.folder + QStringLiteral("/.env"),
              "API_TOKEN=first-token\nAPI_KEY=first-key\nAPI_KEY=second-key\n");
    writeFile(web.folder + QStringLiteral("/.env.local"), "API_TOKEN=local-token\n");
    makeActionService();
    const QJsonObject result = start(QStringLiteral("web"), 1);
    EXPECT_EQ(data(result).value(QStringLiteral("output")).toArray(),
              QJsonArray{MCPText::mask + QLatin1Char(' ') + MCPText::mask});
}

TEST_F(ControlToolsStartTest, ATakenPortRefusesTheStartWithoutAnyQuestion)
{
    const QString place = folder(QStringLiteral("holders"));
    // PortHolder keeps a port open in a process named holder, so the refusal can name it and its
    // PID.
    PortHolder holder(place, QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    // The app's URL points at the held port, which the start checks.
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper, localURL(holder.port()));
    makeActionService();
    const QString refusal = QStringLiteral("Port ") + QString::number(holder.port())
                            + QStringLiteral(" is already in use by holder (PID ")
                            + QString::number(holder.pid())
                            + QStringLiteral("). Stop that process first (or ask the user), then "
                                             "start web again.");
    // The port check answers before any question, so the prompter records none.
    EXPECT_JSON_EQ(start(QStringLiteral("web")), expectedResult(refusal, {}, true));
    EXPECT_TRUE(prompter->asked().isEmpty());

    // A restart of a stopped app checks the port once the question is answered.
    ASSERT_TRUE(settings.setConfirmControl(false));
    EXPECT_JSON_EQ(slowCall(QStringLiteral("restart_app"), arguments(QStringLiteral("web"))),
                   expectedResult(refusal, {}, true));
    // No output lines: the restart never started the app, and the activity log marks the call
    // failed.
    EXPECT_TRUE(record(QStringLiteral("web")).lines().isEmpty());
    EXPECT_EQ(service->activity()->entries().last().outcome, MCPActivityLog::Outcome::failed);
}
