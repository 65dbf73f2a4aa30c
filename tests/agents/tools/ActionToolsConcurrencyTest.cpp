/*
 * Runs two MCP sessions against one registered app while every confirmation is held. One call's
 * handler is parked waiting for the user while the other session's call, or a direct change to the
 * store or process manager, runs to its end. Each test sends requests with send and waits on the
 * prompter's pending count to know a handler has reached the gate. It then acts, answers the held
 * questions by index and reads each answer with resultOf. The expectations show that a handler
 * works from the state it finds after its answer, not the state it saw before asking.
 */
#include "ActionToolsFixture.h"
#include "agents/tools/MCPToolError.h"

#include <csignal>

// Two agents acting at once through two sessions: each handler gives the main thread up while it
// waits, the other one runs meanwhile, and every answer tells the state that was reached.
class ActionToolsConcurrencyTest : public ActionToolsFixture
{
protected:
    // The app is registered before the service is made, and questions are held before either
    // session connects, so no question is ever answered automatically.
    void SetUp() override
    {
        ActionToolsFixture::SetUp();
        web = addApp(QStringLiteral("web"), readySleeper);
        makeActionService();
        holdEveryQuestion();
        first = &connect();
        second = &connect();
    }

    // Exact equality tells the test that a specific handler has reached the gate; the wait gives
    // up after 10 seconds.
    bool waitForQuestions(qsizetype count)
    {
        return waitUntil([&] { return prompter->pendingCount() == count; }, 10000);
    }

    // The app every test acts on, as registered in SetUp.
    AppEntry web;
    // The two sessions returned by connect; both show up in prompts as "test-client".
    MCPTestClient* first = nullptr;
    MCPTestClient* second = nullptr;
};

TEST_F(ActionToolsConcurrencyTest, ASetWhileADeleteWaitsMakesTheDeleteFailWithTheConflict)
{
    const QString env = web.folder + QStringLiteral("/.env");
    writeFile(env, "PORT=1\nHOST=x\n");
    // The delete of HOST stops at its question, holding whatever it read of the file so far.
    const int deleting = send(*first, QStringLiteral("delete_env_var"),
                              {{QStringLiteral("app"), QStringLiteral("web")},
                               {QStringLiteral("key"), QStringLiteral("HOST")}});
    ASSERT_TRUE(waitForQuestions(1));

    // The set is never asked about: its result arrives while the delete's question is the only one
    // and still unanswered.
    const int setting = send(*second, QStringLiteral("set_env_var"),
                             {{QStringLiteral("app"), QStringLiteral("web")},
                              {QStringLiteral("key"), QStringLiteral("PORT")},
                              {QStringLiteral("value"), QStringLiteral("2")}});
    EXPECT_EQ(text(resultOf(*second, setting)), QStringLiteral("Set PORT=2 in .env."));
    prompter->answer(0, allow);
    // After approval the delete finds the file changed under it and ends with the env store's
    // conflict error. It does not write over the newer contents.
    EXPECT_JSON_EQ(resultOf(*first, deleting),
                   expectedResult(EnvStoreError::conflict().description(), {}, true));
    // PORT carries the set's value and HOST is still there, so the delete changed nothing.
    EXPECT_EQ(readFile(env), "PORT=2\nHOST=x\n");
}

TEST_F(ActionToolsConcurrencyTest, AStopDuringAStartIsWhatTheStartReports)
{
    // The first agent's start waits for the user; the second agent finds nothing to stop.
    const int starting = send(
        *first, QStringLiteral("start_app"),
        {{QStringLiteral("app"), QStringLiteral("web")}, {QStringLiteral("wait_seconds"), 15}});
    ASSERT_TRUE(waitForQuestions(1));
    // Before the approval nothing has been started, so the stop has nothing to do and reports the
    // status it found.
    EXPECT_EQ(text(resultOf(*second, send(*second, QStringLiteral("stop_app"),
                                          arguments(QStringLiteral("web"))))),
              QStringLiteral("web is not running (stopped)."));

    // Once allowed, the app starts; the second agent stops it during the first one's settle
    // time, and the first one reports the stop rather than a running app.
    prompter->answer(0, allow);
    // The ready line shows the process really started while the first call is still in its settle
    // time.
    ASSERT_TRUE(waitForLine(QStringLiteral("web"), QStringLiteral("ready")));
    const QJsonObject stopped = resultOf(
        *second, send(*second, QStringLiteral("stop_app"), arguments(QStringLiteral("web"))));
    EXPECT_EQ(text(stopped), QStringLiteral("web is stopped."));
    const QJsonObject started = resultOf(*first, starting);
    // The start is reported as an error because the status it ends with is stopped, not running;
    // its text begins with the stop's own message.
    EXPECT_TRUE(isError(started));
    EXPECT_EQ(status(started), QStringLiteral("stopped"));
    EXPECT_TRUE(text(started).startsWith(QStringLiteral("web is stopped.")))
        << text(started).toStdString();
}

TEST_F(ActionToolsConcurrencyTest, AnAppRemovedWhileItsStartWaitsIsNeverStarted)
{
    const int starting =
        send(*first, QStringLiteral("start_app"), arguments(QStringLiteral("web")));
    // The start is parked at question 0; the removal becomes question 1.
    ASSERT_TRUE(waitForQuestions(1));
    const int removing =
        send(*second, QStringLiteral("remove_app"), arguments(QStringLiteral("web")));
    ASSERT_TRUE(waitForQuestions(2));
    // Confirms that index 1 really is the removal before it is answered.
    ASSERT_EQ(prompter->pending(1).message,
              QStringLiteral("«test-client» vuole rimuovere l'app «web»"));

    prompter->answer(1, allow);
    EXPECT_EQ(text(resultOf(*second, removing)),
              QStringLiteral("Removed web. Its folder was not touched."));
    // The start is approved only after the app is gone, so it fails the lookup with the same
    // not-found text as an unknown id.
    prompter->answer(0, allow);
    EXPECT_JSON_EQ(resultOf(*first, starting),
                   expectedResult(QStringLiteral("No app with id or name 'web'. Use list_apps to "
                                                 "see the registered apps."),
                                  {}, true));
    // The log stays empty, proving that no process was launched for the removed app.
    EXPECT_TRUE(store.apps().isEmpty());
    EXPECT_FALSE(record(QStringLiteral("web")).isActive());
    EXPECT_TRUE(record(QStringLiteral("web")).lines().isEmpty());
}

TEST_F(ActionToolsConcurrencyTest, ACommandChangedWhileAStartWaitsIsAskedAboutAgain)
{
    const int starting =
        send(*first, QStringLiteral("start_app"),
             {{QStringLiteral("app"), QStringLiteral("web")}, {QStringLiteral("wait_seconds"), 0}});
    ASSERT_TRUE(waitForQuestions(1));
    const QString changed = QStringLiteral("exec sh -c 'echo changed; exec sleep 60'");
    const int updating = send(
        *second, QStringLiteral("update_app"),
        {{QStringLiteral("app"), QStringLiteral("web")}, {QStringLiteral("command"), changed}});
    ASSERT_TRUE(waitForQuestions(2));
    // The update is approved first, so the command now in the store is the changed one.
    prompter->answer(1, allow);
    EXPECT_EQ(text(resultOf(*second, updating)), QStringLiteral("Updated web."));

    // The approval of the old command does not cover the new one.
    prompter->answer(0, allow);
    // Allowing the old question does not start anything; a fresh question takes index 0 and its
    // first detail line names the new command.
    ASSERT_TRUE(waitForQuestions(1));
    EXPECT_TRUE(prompter->pending(0).informativeText.startsWith(QStringLiteral("Comando: ")
                                                                + changed + u'\n'));
    prompter->answer(0, allow);
    EXPECT_EQ(status(resultOf(*first, starting)), QStringLiteral("running"));
    // The "changed" log line proves that the new command, not readySleeper, was run.
    EXPECT_TRUE(waitForLine(QStringLiteral("web"), QStringLiteral("changed")));
}

TEST_F(ActionToolsConcurrencyTest, AnUpdateKeepsWhatTheUserChangedWhileItWasAsked)
{
    const int updating = send(*first, QStringLiteral("update_app"),
                              {{QStringLiteral("app"), QStringLiteral("web")},
                               {QStringLiteral("command"), QStringLiteral("make serve")}});
    ASSERT_TRUE(waitForQuestions(1));
    // Edits made as the user would make them, straight through the store, while the update waits.
    AppEntry edited = store.apps().first();
    edited.notes = QStringLiteral("written by the user meanwhile");
    edited.name = QStringLiteral("Web site");
    ASSERT_TRUE(store.update(edited));

    prompter->answer(0, allow);
    // The reply already uses the name the user set meanwhile.
    EXPECT_EQ(text(resultOf(*first, updating)), QStringLiteral("Updated Web site."));
    AppEntry expected = edited;
    expected.command = QStringLiteral("make serve");
    // The stored entry is the user's edit plus only the command the agent asked for. The handler
    // applies its own field to the current entry instead of writing back the copy it read before
    // asking.
    EXPECT_EQ(store.apps(), QList<AppEntry>{expected});
    // Only one question: changing notes and name does not make the update ask again.
    EXPECT_EQ(prompter->asked().size(), 1);
}

TEST_F(ActionToolsConcurrencyTest, AnUpdateOfAnAppRemovedWhileItWasAskedFails)
{
    const int updating = send(*first, QStringLiteral("update_app"),
                              {{QStringLiteral("app"), QStringLiteral("web")},
                               {QStringLiteral("folder"), folder(QStringLiteral("other"))}});
    ASSERT_TRUE(waitForQuestions(1));
    // The removal goes through the store directly, with no question of its own.
    ASSERT_TRUE(store.remove(QStringLiteral("web")));

    prompter->answer(0, allow);
    // After approval the lookup fails with the app-not-found error, and the update does not bring
    // the entry back.
    EXPECT_JSON_EQ(
        resultOf(*first, updating),
        expectedResult(MCPToolError::appNotFound(QStringLiteral("web")).description(), {}, true));
    EXPECT_TRUE(store.apps().isEmpty());
}

TEST_F(ActionToolsConcurrencyTest, AnUpdateAsksAgainWhenTheCommandShownChangedMeanwhile)
{
    const int updating = send(*first, QStringLiteral("update_app"),
                              {{QStringLiteral("app"), QStringLiteral("web")},
                               {QStringLiteral("command"), QStringLiteral("make serve")}});
    ASSERT_TRUE(waitForQuestions(1));
    // The user changes the command that the pending question presents as the current one.
    AppEntry edited = store.apps().first();
    edited.command = QStringLiteral("npm start");
    ASSERT_TRUE(store.update(edited));

    // The first answer covered a change from the old command; the user sees the new one.
    prompter->answer(0, allow);
    ASSERT_TRUE(waitForQuestions(1));
    // The new question shows npm start as the current command, with make serve still as the new
    // one.
    EXPECT_EQ(prompter->pending(0), (MCPConfirmation{QStringLiteral("test-client"),
                                                     QStringLiteral("modificare l'app «web»"),
                                                     {QStringLiteral("Comando attuale: npm start"),
                                                      QStringLiteral("Nuovo comando: make serve")},
                                                     QStringLiteral("Modifica")}
                                         .prompt()));
    // Between the two answers nothing has been written; the user's command is still stored.
    EXPECT_EQ(store.apps().first().command, QStringLiteral("npm start"));
    prompter->answer(0, allow);
    EXPECT_EQ(text(resultOf(*first, updating)), QStringLiteral("Updated web."));
    EXPECT_EQ(store.apps().first().command, QStringLiteral("make serve"));
}

TEST_F(ActionToolsConcurrencyTest, AStartOfAnAppStartedWhileItWasAskedStartsNothing)
{
    const int starting =
        send(*first, QStringLiteral("start_app"), arguments(QStringLiteral("web")));
    ASSERT_TRUE(waitForQuestions(1));
    // Started outside the tool, through the process manager, while the start_app question waits.
    processes.start(web);
    ASSERT_TRUE(waitForLine(QStringLiteral("web"), QStringLiteral("ready")));
    // Kept so the test can check later that the same process, not a new one, is still the one
    // recorded.
    const ProcessRunner* runner = record(QStringLiteral("web")).runner();

    prompter->answer(0, allow);
    // After approval the handler sees the app running and reports it as a plain result, not an
    // error.
    EXPECT_JSON_EQ(resultOf(*first, starting),
                   expectedResult(QStringLiteral("web is already running.")));
    EXPECT_EQ(record(QStringLiteral("web")).runner(), runner);
    // A single ready line proves no second process was launched.
    EXPECT_EQ(countLines(QStringLiteral("web"), QStringLiteral("ready")), 1);
}
