/*
 * Exercises add_app, update_app and remove_app through the fixture's service. The tests check
 * which changes become a confirmation for the user and with which detail lines, what is stored
 * when the user allows or refuses, and how the command approvals kept in settings are kept or
 * withdrawn. The trust helper writes such an approval straight into settings, so a test can watch
 * it survive an edit or disappear. Further cases cover a removal left unanswered until the gate
 * gives up, and a service built without any gate.
 */
#include "ActionToolsFixture.h"

class AppEditToolsTest : public ActionToolsFixture
{
protected:
    // Pretends the user approved `command` for `appID` earlier.
    void trust(const QString& appID, const QString& command)
    {
        // Only id and command are filled; later isTrusted checks pass for the full entry, so only
        // these two fields matter for the approval.
        AppEntry entry;
        entry.id = appID;
        entry.command = command;
        ASSERT_TRUE(settings.trustCommand(entry));
    }
};

TEST_F(AppEditToolsTest, AddAsksAboutTheValidatedEntryAndForgetsAnOldApproval)
{
    // The add refuses folders that do not exist, so a folder is made before the call.
    const QString site = folder(QStringLiteral("site"));
    // An approval left over under the id the add will derive from "My Site"; it must be gone
    // afterwards.
    trust(QStringLiteral("my-site"), QStringLiteral("npm start"));
    makeActionService();
    // Every argument is untidy. The name and command have spaces around them, the folder starts
    // with ~, env_files is one comma-separated string and notes is a number.
    const QJsonObject result =
        call(QStringLiteral("add_app"),
             {{QStringLiteral("name"), QStringLiteral("  My Site ")},
              {QStringLiteral("folder"), QStringLiteral("~/../projects/site")},
              {QStringLiteral("command"), QStringLiteral(" npm start ")},
              {QStringLiteral("url"), QStringLiteral("http://localhost:${PORT:-4000}")},
              {QStringLiteral("env_files"), QStringLiteral(".env, .env.local")},
              {QStringLiteral("notes"), 12}});
    // Only the tilde is replaced by the home folder; the ".." stays in the stored path.
    const QString expanded = environment.home() + QStringLiteral("/../projects/site");
    // Exactly one question is asked. It shows the trimmed name and command and the expanded
    // folder, so the user sees the entry as validated rather than as sent.
    EXPECT_EQ(prompter->asked(),
              (QList<Prompt>{MCPConfirmation{
                  QStringLiteral("test-client"),
                  QStringLiteral("aggiungere l'app «My Site»"),
                  {QStringLiteral("Comando: npm start"), QStringLiteral("Cartella: ") + expanded},
                  QStringLiteral("Aggiungi")}
                                 .prompt()}));
    ASSERT_EQ(store.apps().size(), 1);
    const AppEntry stored = store.apps().first();
    // The id is derived from the name: "My Site" becomes "my-site".
    EXPECT_EQ(stored.id, QStringLiteral("my-site"));
    EXPECT_EQ(stored.envFiles, (QStringList{QStringLiteral(".env"), QStringLiteral(".env.local")}));
    // A non-string notes value is dropped, not converted, so 12 leaves the notes empty.
    EXPECT_EQ(stored.notes, QString());
    // resolvedURL shows the ${PORT:-4000} fallback applied, giving port 4000, while url keeps the
    // text as written.
    EXPECT_JSON_EQ(
        result,
        expectedResult(
            QStringLiteral("Added My Site with id my-site."),
            QJsonObject{{QStringLiteral("id"), QStringLiteral("my-site")},
                        {QStringLiteral("name"), QStringLiteral("My Site")},
                        {QStringLiteral("folder"), expanded},
                        {QStringLiteral("command"), QStringLiteral("npm start")},
                        {QStringLiteral("url"), QStringLiteral("http://localhost:${PORT:-4000}")},
                        {QStringLiteral("resolvedURL"), QStringLiteral("http://localhost:4000")},
                        {QStringLiteral("status"), QStringLiteral("stopped")}}));
    // The old approval is gone, so the new app's command will be asked about on its first start.
    EXPECT_TRUE(settings.trustedCommands().isEmpty());
    EXPECT_TRUE(QFileInfo(site).isDir());
}

TEST_F(AppEditToolsTest, ARefusedAddStoresNothing)
{
    makeActionService();
    refuseEveryQuestion();
    EXPECT_JSON_EQ(
        call(QStringLiteral("add_app"), {{QStringLiteral("name"), QStringLiteral("site")},
                                         {QStringLiteral("folder"), folder(QStringLiteral("site"))},
                                         {QStringLiteral("command"), QStringLiteral("make run")}}),
        expectedResult(QStringLiteral("The user declined to aggiungere l'app «site» in "
                                      "Orvane Deploy."),
                       {}, true));
    // The apps file was never even created, so a refused add writes nothing to disk.
    EXPECT_TRUE(store.apps().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Paths::appsFile()));
}

TEST_F(AppEditToolsTest, OtherFieldsChangeWithoutAQuestion)
{
    // The app has a URL and an env file so that each can be changed below.
    AppEntry web = app(QStringLiteral("web"), QStringLiteral("web"), folder(QStringLiteral("web")),
                       QStringLiteral("npm run dev"), QStringLiteral("http://localhost:3000"));
    web.envFiles = {QStringLiteral(".env.dev")};
    setApps({web});
    trust(QStringLiteral("web"), QStringLiteral("npm run dev"));
    makeActionService();
    const QJsonObject webApp{{QStringLiteral("app"), QStringLiteral("web")}};
    // One set of changes and how it changes the expected entry.
    struct Case
    {
        QJsonObject changes;
        std::function<void(AppEntry&)> expected;
    };
    // Empty strings for name and command leave them unchanged. An empty string or a number for url
    // clears it, and env_files accepts a comma-separated string, an array, or an empty value that
    // clears the list.
    const QList<Case> cases{
        {{{QStringLiteral("notes"), QStringLiteral("front end")}},
         [](AppEntry& e) { e.notes = QStringLiteral("front end"); }},
        {{{QStringLiteral("notes"), false}}, [](AppEntry& e) { e.notes.clear(); }},
        {{{QStringLiteral("env_files"), QStringLiteral(".env, .env.local")}},
         [](AppEntry& e) {
             e.envFiles = {QStringLiteral(".env"), QStringLiteral(".env.local")};
         }},
        {{{QStringLiteral("env_files"), QJsonArray()}}, [](AppEntry& e) { e.envFiles.clear(); }},
        {{{QStringLiteral("env_files"), QJsonArray{QStringLiteral(".env.a")}}},
         [](AppEntry& e) { e.envFiles = {QStringLiteral(".env.a")}; }},
        {{{QStringLiteral("env_files"), QString()}}, [](AppEntry& e) { e.envFiles.clear(); }},
        {{{QStringLiteral("name"), QString()}, {QStringLiteral("command"), QString()}},
         [](AppEntry&) {}},
        {{{QStringLiteral("url"), QString()}}, [](AppEntry& e) { e.url.reset(); }},
        {{{QStringLiteral("url"), QStringLiteral("http://localhost:8080")}},
         [](AppEntry& e) { e.url = QStringLiteral("http://localhost:8080"); }},
        {{{QStringLiteral("url"), 8080}}, [](AppEntry& e) { e.url.reset(); }},
        {{{QStringLiteral("name"), QStringLiteral("Web")}},
         [](AppEntry& e) { e.name = QStringLiteral("Web"); }},
    };
    // The expected entry builds up over the cases, because each update starts from what the
    // previous one stored.
    AppEntry expected = web;
    for (const Case& c : cases) {
        QJsonObject arguments = c.changes;
        arguments.insert(QStringLiteral("app"), QStringLiteral("web"));
        c.expected(expected);
        const QJsonObject result = call(QStringLiteral("update_app"), arguments);
        // The reply uses the name after the change, so the last case replies "Updated Web."
        EXPECT_EQ(text(result), QStringLiteral("Updated ") + expected.name + QLatin1Char('.'));
        EXPECT_FALSE(isError(result));
        EXPECT_EQ(store.apps().first(), expected) << compact(arguments).toStdString();
    }
    // None of these fields leads to a question, and the earlier approval of the command survives
    // them all.
    EXPECT_TRUE(prompter->asked().isEmpty());
    EXPECT_TRUE(settings.isTrusted(web));
}

TEST_F(AppEditToolsTest, ACommandOrFolderChangeIsAskedAndWithdrawsTheApproval)
{
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    const QString other = folder(QStringLiteral("other"));
    trust(QStringLiteral("web"), readySleeper);
    makeActionService();
    // The app is started first so the success reply can warn that the running copy still uses the
    // old configuration.
    processes.start(web);
    ASSERT_TRUE(waitForLine(QStringLiteral("web"), QStringLiteral("ready")));

    // A refusal comes first: the entry and the approval must come through it unchanged.
    refuseEveryQuestion();
    const QJsonObject both{{QStringLiteral("app"), QStringLiteral("web")},
                           {QStringLiteral("command"), QStringLiteral("make serve")},
                           {QStringLiteral("folder"), other}};
    EXPECT_JSON_EQ(call(QStringLiteral("update_app"), both),
                   expectedResult(QStringLiteral("The user declined to modificare l'app «web» in "
                                                 "Orvane Deploy."),
                                  {}, true));
    EXPECT_EQ(store.apps().first(), web);
    EXPECT_TRUE(settings.isTrusted(web));

    allowEveryQuestion();
    const QJsonObject result = call(QStringLiteral("update_app"), both);
    EXPECT_EQ(text(result), QStringLiteral("Updated web. It is running with the old configuration: "
                                           "restart it to apply the change."));
    EXPECT_EQ(store.apps().first().command, QStringLiteral("make serve"));
    EXPECT_EQ(store.apps().first().folder, other);
    // Approving a new command or folder withdraws the earlier approval for web.
    EXPECT_FALSE(settings.trustedCommands().contains(QStringLiteral("web")));
    const QStringList details{QStringLiteral("Comando attuale: ") + readySleeper,
                              QStringLiteral("Nuovo comando: make serve"),
                              QStringLiteral("Cartella attuale: ") + web.folder,
                              QStringLiteral("Nuova cartella: ") + other};
    // One question was refused and one allowed; the second lists the current and new value for
    // both fields.
    ASSERT_EQ(prompter->asked().size(), 2);
    EXPECT_EQ(prompter->asked().at(1), (MCPConfirmation{QStringLiteral("test-client"),
                                                        QStringLiteral("modificare l'app «web»"),
                                                        details, QStringLiteral("Modifica")}
                                            .prompt()));

    // Only the folder: only its two lines.
    call(QStringLiteral("update_app"),
         {{QStringLiteral("app"), QStringLiteral("web")}, {QStringLiteral("folder"), web.folder}});
    // Only the folder changed this time, so the question lists only the two folder lines.
    EXPECT_EQ(prompter->asked().last(),
              (MCPConfirmation{QStringLiteral("test-client"),
                               QStringLiteral("modificare l'app «web»"),
                               {QStringLiteral("Cartella attuale: ") + other,
                                QStringLiteral("Nuova cartella: ") + web.folder},
                               QStringLiteral("Modifica")}
                   .prompt()));
}

TEST_F(AppEditToolsTest, RemoveStopsTheRunningAppAndLeavesItsFolder)
{
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    // A file in the app folder, checked after the removal to show the folder was left alone.
    writeFile(web.folder + QStringLiteral("/keep.txt"), "kept");
    trust(QStringLiteral("web"), readySleeper);
    makeActionService();
    processes.start(web);
    ASSERT_TRUE(waitForLine(QStringLiteral("web"), QStringLiteral("ready")));

    // slowCall is used because the removal also stops the running process, which can take longer
    // than a plain request waits.
    EXPECT_JSON_EQ(slowCall(QStringLiteral("remove_app"), arguments(QStringLiteral("web"))),
                   expectedResult(QStringLiteral("Removed web. Its folder was not touched.")));
    EXPECT_EQ(prompter->asked(),
              (QList<Prompt>{MCPConfirmation{QStringLiteral("test-client"),
                                             QStringLiteral("rimuovere l'app «web»"),
                                             {QStringLiteral("La cartella ") + web.folder
                                              + QStringLiteral(" non viene toccata.")},
                                             QStringLiteral("Rimuovi")}
                                 .prompt()}));
    EXPECT_TRUE(store.apps().isEmpty());
    EXPECT_FALSE(record(QStringLiteral("web")).isActive());
    // The removed app's approval goes with it.
    EXPECT_TRUE(settings.trustedCommands().isEmpty());
    EXPECT_EQ(readFile(web.folder + QStringLiteral("/keep.txt")), "kept");
}

TEST_F(AppEditToolsTest, AnUnansweredRemovalExpiresAndTheAppStays)
{
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    // A one-second gate, so the unanswered question gives up quickly.
    makeActionService(1s);
    holdEveryQuestion();
    EXPECT_JSON_EQ(slowCall(QStringLiteral("remove_app"), arguments(QStringLiteral("web"))),
                   expectedResult(QStringLiteral("No answer from the user within 60 seconds: the "
                                                 "request to rimuovere l'app «web» was declined."),
                                  {}, true));
    // The expired question was taken back from the prompter.
    EXPECT_EQ(prompter->dismissed().size(), 1);
    EXPECT_EQ(store.apps(), QList<AppEntry>{web});
    // The expiry is logged as a denial, the same outcome as a refusal.
    EXPECT_EQ(service->activity()->entries().last().outcome, MCPActivityLog::Outcome::denied);
}

TEST_F(AppEditToolsTest, WithoutAnyoneToAskEveryQuestionIsDeclined)
{
    addApp(QStringLiteral("web"), readySleeper);
    // A service made without a gate has nobody to put the question to.
    makeService();
    const QJsonObject result = call(QStringLiteral("remove_app"), arguments(QStringLiteral("web")));
    EXPECT_TRUE(isError(result));
    // The same answer as from the program running without a window.
    EXPECT_EQ(text(result),
              *MCPConfirmationGate::denialSummary(MCPConfirmationGate::Answer::unavailable,
                                                  QStringLiteral("rimuovere l'app «web»")));
    // The outcome is logged as a denial, and the app stays registered.
    EXPECT_EQ(service->activity()->entries().last().outcome, MCPActivityLog::Outcome::denied);
    EXPECT_EQ(store.apps().size(), 1);
}
