/*
 * Checks that each action tool refuses missing, mistyped, unknown or out-of-bounds arguments with
 * an exact error text, and that no refusal leaves any trace. One app with a .env file is
 * registered, and the registry and .env bytes are captured before the service exists. Every case
 * then goes through the fixture's synchronous call and is compared to expectedResult with empty
 * data and the error flag set. At the end the prompter must have seen no question, both files must
 * match their snapshots, and no backup folder may exist. The app must also have no log lines, and
 * no process may be active.
 */
#include "ActionToolsFixture.h"

#include <QDir>

class ActionToolsArgumentsTest : public ActionToolsFixture
{
};

// Every refusal comes before any question or change: nothing is asked, started, written or
// backed up, whatever the tool.
TEST_F(ActionToolsArgumentsTest, BadArgumentsAreRefusedBeforeAnythingIsAskedOrChanged)
{
    // The app runs readySleeper, so a start that slipped through would show up as a "ready" log
    // line or an active process in the final checks.
    const AppEntry web = addApp(QStringLiteral("web"), readySleeper);
    const QString env = web.folder + QStringLiteral("/.env");
    const QByteArray envBytes = "A=1\nB=2\n";
    writeFile(env, envBytes);
    // Captured after addApp and before makeActionService, so any registry write made by a tool
    // shows up as a difference at the end.
    const QByteArray registry = readFile(Paths::appsFile());
    makeActionService();

    // The same text also covers an 'app' that is present but unusable: the cases below give it as
    // an integer, an empty string and an array, and all expect this message.
    const QString missingApp = QStringLiteral("Missing required argument 'app'.");
    // The expected message quotes the value exactly as sent, so " ghost " keeps its spaces and
    // "webb" is not matched to "web".
    auto notFound = [](const QString& value) {
        return QStringLiteral("No app with id or name '") + value
               + QStringLiteral("'. Use list_apps to see the registered apps.");
    };
    const QString badFile = QStringLiteral(
        "Invalid argument 'file': use a path relative to the app folder, without '..'");
    const QJsonObject webApp{{QStringLiteral("app"), QStringLiteral("web")}};
    // base is taken by value, so webApp stays untouched for the next case; a key in more replaces
    // the same key in base.
    auto with = [&](QJsonObject base, const QJsonObject& more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            base.insert(it.key(), it.value());
        return base;
    };
    // Never created under the test root, so add_app and update_app both see a folder that does not
    // exist.
    const QString nowhere = environment.root() + QStringLiteral("/nowhere");

    // One call and the exact error text it must produce.
    struct Case
    {
        QString tool;
        QJsonObject arguments;
        QString text;
    };
    // Only the first problem is reported. add_app without a folder names 'folder', while add_app
    // with a folder and an integer command names 'command', because a non-string value counts as
    // missing. set_env_var with key and value but no app still names 'app'.
    const QList<Case> cases{
        {QStringLiteral("start_app"), {}, missingApp},
        {QStringLiteral("start_app"), {{QStringLiteral("app"), 3}}, missingApp},
        {QStringLiteral("stop_app"), {{QStringLiteral("app"), QString()}}, missingApp},
        {QStringLiteral("restart_app"),
         {{QStringLiteral("app"), QStringLiteral("ghost")}},
         notFound(QStringLiteral("ghost"))},
        {QStringLiteral("open_app"),
         {{QStringLiteral("app"), QStringLiteral(" ghost ")}},
         notFound(QStringLiteral(" ghost "))},
        {QStringLiteral("update_app"), {{QStringLiteral("name"), QStringLiteral("x")}}, missingApp},
        {QStringLiteral("remove_app"), {{QStringLiteral("app"), QJsonArray{}}}, missingApp},
        {QStringLiteral("remove_app"),
         {{QStringLiteral("app"), QStringLiteral("webb")}},
         notFound(QStringLiteral("webb"))},
        {QStringLiteral("add_app"), {}, QStringLiteral("Missing required argument 'name'.")},
        {QStringLiteral("add_app"),
         {{QStringLiteral("name"), QStringLiteral("site")},
          {QStringLiteral("command"), QStringLiteral("x")}},
         QStringLiteral("Missing required argument 'folder'.")},
        {QStringLiteral("add_app"),
         {{QStringLiteral("name"), QStringLiteral("site")},
          {QStringLiteral("folder"), web.folder},
          {QStringLiteral("command"), 7}},
         QStringLiteral("Missing required argument 'command'.")},
        {QStringLiteral("add_app"),
         {{QStringLiteral("name"), QStringLiteral("site")},
          {QStringLiteral("folder"), nowhere},
          {QStringLiteral("command"), QStringLiteral("x")}},
         QStringLiteral("La cartella non esiste: ") + nowhere},
        {QStringLiteral("add_app"),
         {{QStringLiteral("name"), QStringLiteral("site")},
          {QStringLiteral("folder"), QStringLiteral("site")},
          {QStringLiteral("command"), QStringLiteral("x")}},
         QStringLiteral("La cartella deve essere un percorso assoluto: site")},
        {QStringLiteral("add_app"),
         {{QStringLiteral("name"), QStringLiteral("  ")},
          {QStringLiteral("folder"), web.folder},
          {QStringLiteral("command"), QStringLiteral("x")}},
         QStringLiteral("Il nome è obbligatorio.")},
        {QStringLiteral("add_app"),
         {{QStringLiteral("name"), QStringLiteral("site")},
          {QStringLiteral("folder"), web.folder},
          {QStringLiteral("command"), QStringLiteral("x")},
          {QStringLiteral("env_files"), QJsonArray{QStringLiteral("../.env")}}},
         QStringLiteral("File di ambiente non valido: ../.env. Usa un percorso relativo alla "
                        "cartella del progetto, senza \"..\".")},
        {QStringLiteral("update_app"), with(webApp, {{QStringLiteral("folder"), nowhere}}),
         QStringLiteral("La cartella non esiste: ") + nowhere},
        {QStringLiteral("set_env_var"), webApp, QStringLiteral("Missing required argument 'key'.")},
        {QStringLiteral("set_env_var"),
         with(webApp, {{QStringLiteral("key"), QStringLiteral("A")}}),
         QStringLiteral("Missing required argument 'value'.")},
        {QStringLiteral("set_env_var"),
         with(webApp, {{QStringLiteral("key"), QStringLiteral("A")}, {QStringLiteral("value"), 5}}),
         QStringLiteral("Missing required argument 'value'.")},
        {QStringLiteral("set_env_var"),
         {{QStringLiteral("key"), QStringLiteral("A")},
          {QStringLiteral("value"), QStringLiteral("v")}},
         missingApp},
        {QStringLiteral("delete_env_var"), webApp,
         QStringLiteral("Missing required argument 'key'.")},
    };
    // A climb out of the app folder, an absolute path, and a relative path that escapes only after
    // a normal segment. Each must be refused by both env tools before the .env file is read or
    // changed.
    for (const QString& file :
         {QStringLiteral("../x"), QStringLiteral("/etc/hosts"), QStringLiteral("a/../../b")}) {
        const QList<Case> fileCases{
            {QStringLiteral("set_env_var"),
             with(webApp, {{QStringLiteral("key"), QStringLiteral("A")},
                           {QStringLiteral("value"), QStringLiteral("v")},
                           {QStringLiteral("file"), file}}),
             badFile},
            {QStringLiteral("delete_env_var"),
             with(webApp,
                  {{QStringLiteral("key"), QStringLiteral("A")}, {QStringLiteral("file"), file}}),
             badFile},
        };
        for (const Case& c : fileCases) {
            // The key and value are otherwise valid, so only 'file' can cause the refusal.
            const QJsonObject result = call(c.tool, c.arguments);
            EXPECT_JSON_EQ(result, expectedResult(c.text, {}, true));
        }
    }
    // The file cases and these cases share one service; a side effect of one refusal would show up
    // in the checks below.
    for (const Case& c : cases) {
        const QJsonObject result = call(c.tool, c.arguments);
        EXPECT_JSON_EQ(result, expectedResult(c.text, {}, true));
    }

    // No refusal reached the confirmation gate.
    EXPECT_TRUE(prompter->asked().isEmpty());
    EXPECT_EQ(readFile(Paths::appsFile()), registry);
    EXPECT_EQ(readFile(env), envBytes);
    // The env editors never got far enough to back up the .env file.
    EXPECT_FALSE(QFileInfo::exists(Paths::envBackupRoot()));
    // Nothing was started, so the app's log stays empty.
    EXPECT_TRUE(record(QStringLiteral("web")).lines().isEmpty());
    EXPECT_EQ(processes.activeCount(), 0);
}
