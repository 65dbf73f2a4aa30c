#include "ActionToolsFixture.h"
#include "agents/tools/MCPText.h"
#include "env/EnvStore.h"

#include <QDir>

class EnvEditToolsTest : public ActionToolsFixture
{
protected:
    void SetUp() override
    {
        ActionToolsFixture::SetUp();
        web = addApp(QStringLiteral("web"), readySleeper);
        env = web.folder + QStringLiteral("/.env");
    }

    QJsonObject setVariable(const QString& key, const QJsonValue& value,
                            std::optional<QString> file = std::nullopt)
    {
        QJsonObject arguments{{QStringLiteral("app"), QStringLiteral("web")},
                              {QStringLiteral("key"), key},
                              {QStringLiteral("value"), value}};
        if (file)
            arguments.insert(QStringLiteral("file"), *file);
        return call(QStringLiteral("set_env_var"), arguments);
    }

    QJsonObject deleteVariable(const QString& key)
    {
        return slowCall(
            QStringLiteral("delete_env_var"),
            {{QStringLiteral("app"), QStringLiteral("web")}, {QStringLiteral("key"), key}});
    }

    // The backups of the .env file made by agents.
    QStringList backups() const
    {
        return EnvStore(env, QDir(Paths::envBackupRoot()).filePath(QStringLiteral("web")))
            .backups();
    }

    AppEntry web;
    QString env;
};

TEST_F(EnvEditToolsTest, SetChangesTheFirstDefinitionOrAddsOneKeepingEveryOtherByte)
{
    writeFile(env, "# settings\nPORT=1\n\nPORT=2\nDB_PASSWORD=old\n");
    makeActionService();
    EXPECT_JSON_EQ(setVariable(QStringLiteral("PORT"), QStringLiteral("3000")),
                   expectedResult(QStringLiteral("Set PORT=3000 in .env."),
                                  QJsonObject{{QStringLiteral("file"), QStringLiteral(".env")},
                                              {QStringLiteral("key"), QStringLiteral("PORT")},
                                              {QStringLiteral("added"), false}}));
    EXPECT_EQ(readFile(env), "# settings\nPORT=3000\n\nPORT=2\nDB_PASSWORD=old\n");
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(readFile(backups().first()), "# settings\nPORT=1\n\nPORT=2\nDB_PASSWORD=old\n");

    // A sensitive value is written as it is and echoed masked.
    EXPECT_EQ(text(setVariable(QStringLiteral("DB_PASSWORD"), QStringLiteral("s3cret"))),
              QStringLiteral("Set DB_PASSWORD=") + MCPText::mask + QStringLiteral(" in .env."));
    EXPECT_EQ(text(setVariable(QStringLiteral("EMPTY"), QString())),
              QStringLiteral("Added EMPTY= in .env."));
    EXPECT_EQ(readFile(env), "# settings\nPORT=3000\n\nPORT=2\nDB_PASSWORD=s3cret\nEMPTY=\n");
    ASSERT_TRUE(settings.setAllowSensitiveValues(true));
    EXPECT_EQ(text(setVariable(QStringLiteral("DB_PASSWORD"), QStringLiteral("other"))),
              QStringLiteral("Set DB_PASSWORD=other in .env."));
    EXPECT_TRUE(prompter->asked().isEmpty());
}

TEST_F(EnvEditToolsTest, SetCreatesAMissingFileAndTellsTheRunningAppAndTheOpenEditor)
{
    writeFile(env, "A=1\n");
    makeActionService();
    EnvEditorModel* session =
        editors.model(QStringLiteral("web"), {QStringLiteral(".env"), env, true});
    const qint64 revision = editors.revision();
    processes.start(web);
    ASSERT_TRUE(waitForLine(QStringLiteral("web"), QStringLiteral("ready")));

    EXPECT_EQ(text(setVariable(QStringLiteral("B"), QStringLiteral("2"))),
              QStringLiteral("Added B=2 in .env. web is running: restart it to apply the change."));
    // The open session sees the change at once, not after its watcher's delay.
    EXPECT_GT(editors.revision(), revision);
    EXPECT_EQ(session->document().values().value(QStringLiteral("B")), QStringLiteral("2"));

    // A file of the folder that is not configured is created on the first write.
    QDir().mkpath(web.folder + QStringLiteral("/config"));
    const QJsonObject created =
        setVariable(QStringLiteral("C"), QStringLiteral("3"), QStringLiteral("config/.env.local"));
    EXPECT_EQ(data(created).value(QStringLiteral("added")).toBool(), true);
    EXPECT_EQ(readFile(web.folder + QStringLiteral("/config/.env.local")), "C=3\n");
}

TEST_F(EnvEditToolsTest, UnwritableValuesKeysAndFilesLeaveTheFileUntouched)
{
    const QByteArray latin1 = "NAME=caf\xe9\n";
    writeFile(web.folder + QStringLiteral("/.env.latin1"), latin1);
    const QByteArray original = "A=1\nCERT=\"line one\nline two\"\n";
    writeFile(env, original);
    makeActionService();
    struct Case
    {
        QString key;
        QString value;
        std::optional<QString> file;
        QString text;
    };
    const QList<Case> cases{
        {QStringLiteral("A"), QStringLiteral("one\ntwo"), std::nullopt,
         QStringLiteral(
             "Il valore non può contenere a capo. Per i valori su più righe usa un editor "
             "di testo.")},
        {QStringLiteral("NEW"), QStringLiteral("one\rtwo"), std::nullopt,
         QStringLiteral(
             "Il valore non può contenere a capo. Per i valori su più righe usa un editor "
             "di testo.")},
        {QStringLiteral("1BAD"), QStringLiteral("v"), std::nullopt,
         QStringLiteral("Nome di variabile non valido: «1BAD». Usa lettere, cifre e _, senza "
                        "iniziare con una cifra.")},
        {QStringLiteral("CERT"), QStringLiteral("v"), std::nullopt,
         QStringLiteral("CERT has a multi-line value: edit it in a text editor.")},
        {QStringLiteral("NAME"), QStringLiteral("v"), QStringLiteral(".env.latin1"),
         EnvEditError::notUTF8().description()},
    };
    for (const Case& c : cases) {
        const QJsonObject result = setVariable(c.key, c.value, c.file);
        EXPECT_JSON_EQ(result, expectedResult(c.text, {}, true));
    }
    EXPECT_EQ(readFile(env), original);
    EXPECT_EQ(readFile(web.folder + QStringLiteral("/.env.latin1")), latin1);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(EnvEditToolsTest, DeleteAsksThenRemovesEveryDefinition)
{
    const QByteArray original = "PORT=1\n# keep\nPORT=2\nHOST=x\n";
    writeFile(env, original);
    makeActionService();
    EXPECT_JSON_EQ(deleteVariable(QStringLiteral("MISSING")),
                   expectedResult(QStringLiteral("MISSING is not defined in .env."), {}, true));
    refuseEveryQuestion();
    EXPECT_JSON_EQ(deleteVariable(QStringLiteral("PORT")),
                   expectedResult(QStringLiteral("The user declined to eliminare PORT da .env di "
                                                 "«web» in Orvane Deploy."),
                                  {}, true));
    EXPECT_EQ(readFile(env), original);

    allowEveryQuestion();
    EXPECT_JSON_EQ(deleteVariable(QStringLiteral("PORT")),
                   expectedResult(QStringLiteral("Deleted PORT from .env (2 lines).")));
    EXPECT_EQ(readFile(env), "# keep\nHOST=x\n");
    EXPECT_EQ(text(deleteVariable(QStringLiteral("HOST"))),
              QStringLiteral("Deleted HOST from .env (1 line)."));
    EXPECT_EQ(prompter->asked().size(), 3);
    EXPECT_EQ(prompter->asked().last(),
              (MCPConfirmation{QStringLiteral("test-client"),
                               QStringLiteral("eliminare HOST da .env di «web»"),
                               {},
                               QStringLiteral("Elimina")}
                   .prompt()));
    EXPECT_EQ(backups().size(), 2);
}

TEST_F(EnvEditToolsTest, AChangeMadeWhileTheUserDecidesIsNeverOverwritten)
{
    writeFile(env, "PORT=1\nHOST=x\n");
    makeActionService();
    holdEveryQuestion();
    MCPTestClient& client = connect();
    const int id = send(client, QStringLiteral("delete_env_var"),
                        {{QStringLiteral("app"), QStringLiteral("web")},
                         {QStringLiteral("key"), QStringLiteral("PORT")}});
    ASSERT_TRUE(waitUntil([&] { return prompter->pendingCount() == 1; }, 10000));
    const QByteArray editorBytes = "PORT=1\nHOST=y\n";
    writeFile(env, editorBytes);
    prompter->answer(0, allow);
    EXPECT_JSON_EQ(resultOf(client, id),
                   expectedResult(EnvStoreError::conflict().description(), {}, true));
    EXPECT_EQ(readFile(env), editorBytes);
}
