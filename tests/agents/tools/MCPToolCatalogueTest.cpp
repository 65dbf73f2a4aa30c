#include "ActionToolsFixture.h"
#include "agents/tools/ControlTools.h"

namespace {

QJsonObject property(const QString& type, const QString& description)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("description"), description}};
}

const QJsonObject appProperty =
    property(QStringLiteral("string"), QStringLiteral("App id or exact name (case-insensitive)."));

QJsonArray listedTools(MCPTestClient& client, int id)
{
    const auto response = client.request(id, QStringLiteral("tools/list"), QJsonObject());
    EXPECT_TRUE(response);
    return response.value_or(QJsonObject())
        .value(QStringLiteral("result"))
        .toObject()
        .value(QStringLiteral("tools"))
        .toArray();
}

QStringList names(const QJsonArray& tools)
{
    QStringList list;
    for (const QJsonValue tool : tools)
        list.append(tool.toObject().value(QStringLiteral("name")).toString());
    return list;
}

QJsonObject named(const QJsonArray& tools, const QString& name)
{
    for (const QJsonValue tool : tools) {
        if (tool.toObject().value(QStringLiteral("name")).toString() == name)
            return tool.toObject();
    }
    ADD_FAILURE() << "not listed: " << name.toStdString();
    return {};
}

} // namespace

class MCPToolCatalogueTest : public ActionToolsFixture
{
};

TEST_F(MCPToolCatalogueTest, EveryGroupAddsItsToolsInCatalogueOrderAsNotReadOnly)
{
    ASSERT_TRUE(settings.setAllowControl(false));
    ASSERT_TRUE(settings.setAllowEditApps(false));
    ASSERT_TRUE(settings.setAllowEditEnv(false));
    makeActionService();
    MCPTestClient& client = connect();
    const QStringList readTools{QStringLiteral("list_apps"),      QStringLiteral("get_app"),
                                QStringLiteral("get_logs"),       QStringLiteral("detect_project"),
                                QStringLiteral("list_env_files"), QStringLiteral("read_env")};
    EXPECT_EQ(names(listedTools(client, nextRequestID++)), readTools);

    ASSERT_TRUE(settings.setAllowEditEnv(true));
    const QStringList withEnv =
        readTools + QStringList{QStringLiteral("set_env_var"), QStringLiteral("delete_env_var")};
    EXPECT_EQ(names(listedTools(client, nextRequestID++)), withEnv);

    ASSERT_TRUE(settings.setAllowControl(true));
    ASSERT_TRUE(settings.setAllowEditApps(true));
    const QJsonArray all = listedTools(client, nextRequestID++);
    const QStringList everything =
        readTools + QStringList{QStringLiteral("start_app"),   QStringLiteral("stop_app"),
                                QStringLiteral("restart_app"), QStringLiteral("stop_all"),
                                QStringLiteral("open_app"),    QStringLiteral("add_app"),
                                QStringLiteral("update_app"),  QStringLiteral("remove_app"),
                                QStringLiteral("set_env_var"), QStringLiteral("delete_env_var")};
    EXPECT_EQ(names(all), everything);
    for (qsizetype i = readTools.size(); i < all.size(); ++i)
        EXPECT_JSON_EQ(all.at(i).toObject().value(QStringLiteral("annotations")).toObject(),
                       (QJsonObject{{QStringLiteral("readOnlyHint"), false}}));
}

TEST_F(MCPToolCatalogueTest, DescriptionsAndSchemasAreTheAgreedOnes)
{
    makeActionService();
    MCPTestClient& client = connect();
    const QJsonArray tools = listedTools(client, nextRequestID++);
    const QJsonObject waitSeconds =
        property(QStringLiteral("number"), QStringLiteral("Seconds to wait for the app to settle "
                                                          "before answering, default 3, maximum "
                                                          "15."));
    const QJsonObject envFile =
        property(QStringLiteral("string"),
                 QStringLiteral("File relative to the app folder. Default: the first .env file."));
    auto schema = [](const QJsonObject& properties, const QStringList& required) {
        QJsonObject object{{QStringLiteral("type"), QStringLiteral("object")},
                           {QStringLiteral("properties"), properties}};
        if (!required.isEmpty())
            object.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
        return object;
    };
    const QStringList app{QStringLiteral("app")};
    struct Case
    {
        QString name;
        QString description;
        QJsonObject schema;
    };
    const QList<Case> cases{
        {QStringLiteral("start_app"),
         QStringLiteral("Start an app with its configured command. Waits a few seconds and returns "
                        "its status and first lines of output. Fails if its local port is already "
                        "taken."),
         schema(
             {{QStringLiteral("app"), appProperty}, {QStringLiteral("wait_seconds"), waitSeconds}},
             app)},
        {QStringLiteral("stop_app"),
         QStringLiteral("Stop a running app and every process it started (SIGTERM, then SIGKILL "
                        "after 5 seconds)."),
         schema({{QStringLiteral("app"), appProperty}}, app)},
        {QStringLiteral("restart_app"),
         QStringLiteral("Restart an app (stop, then start again), or start it if it is not "
                        "running. Returns status and first lines of output."),
         schema(
             {{QStringLiteral("app"), appProperty}, {QStringLiteral("wait_seconds"), waitSeconds}},
             app)},
        {QStringLiteral("stop_all"),
         QStringLiteral("Stop every app started from Orvane Deploy. Asks the user for "
                        "confirmation."),
         schema({}, {})},
        {QStringLiteral("open_app"),
         QStringLiteral("Open the app's URL in the browser chosen for it in Orvane Deploy."),
         schema({{QStringLiteral("app"), appProperty}}, app)},
        {QStringLiteral("add_app"),
         QStringLiteral("Register a new app. The user is asked to confirm in Orvane Deploy. Use "
                        "detect_project first to find a start command."),
         schema(
             {{QStringLiteral("name"),
               property(QStringLiteral("string"), QStringLiteral("Display name."))},
              {QStringLiteral("folder"),
               property(QStringLiteral("string"),
                        QStringLiteral("Absolute path of the project folder."))},
              {QStringLiteral("command"),
               property(QStringLiteral("string"),
                        QStringLiteral("Start command, run with the user's login shell in the "
                                       "folder."))},
              {QStringLiteral("url"),
               property(QStringLiteral("string"),
                        QStringLiteral("Optional URL, may use ${VAR} or ${VAR:-default} from .env "
                                       "files, e.g. http://localhost:${PORT}."))},
              {QStringLiteral("env_files"),
               property(QStringLiteral("array"), QStringLiteral("Optional .env files relative to "
                                                                "the folder. Empty: detected "
                                                                "automatically."))},
              {QStringLiteral("notes"),
               property(QStringLiteral("string"), QStringLiteral("Optional notes."))}},
             {QStringLiteral("name"), QStringLiteral("folder"), QStringLiteral("command")})},
        {QStringLiteral("update_app"),
         QStringLiteral("Change an app's name, folder, command, URL, .env files or notes. Only the "
                        "given fields change. Changing the folder or the command asks the user for "
                        "confirmation."),
         schema({{QStringLiteral("app"), appProperty},
                 {QStringLiteral("name"),
                  property(QStringLiteral("string"), QStringLiteral("New display name."))},
                 {QStringLiteral("folder"),
                  property(QStringLiteral("string"), QStringLiteral("New absolute folder path."))},
                 {QStringLiteral("command"),
                  property(QStringLiteral("string"), QStringLiteral("New start command."))},
                 {QStringLiteral("url"),
                  property(QStringLiteral("string"),
                           QStringLiteral("New URL; an empty string removes it."))},
                 {QStringLiteral("env_files"),
                  property(QStringLiteral("array"),
                           QStringLiteral("New .env files; an empty list means automatic "
                                          "detection."))},
                 {QStringLiteral("notes"),
                  property(QStringLiteral("string"), QStringLiteral("New notes."))}},
                app)},
        {QStringLiteral("remove_app"),
         QStringLiteral("Remove an app from Orvane Deploy (stopping it first). The project folder "
                        "is not touched. Asks the user for confirmation."),
         schema({{QStringLiteral("app"), appProperty}}, app)},
        {QStringLiteral("set_env_var"),
         QStringLiteral("Set a variable in an app's .env file, adding it at the end if missing. "
                        "Every other line is kept as it is; a backup is saved first. Fails if the "
                        "file changed in the meantime."),
         schema({{QStringLiteral("app"), appProperty},
                 {QStringLiteral("key"),
                  property(QStringLiteral("string"), QStringLiteral("Variable name."))},
                 {QStringLiteral("value"),
                  property(QStringLiteral("string"), QStringLiteral("New value, on one line."))},
                 {QStringLiteral("file"), envFile}},
                {QStringLiteral("app"), QStringLiteral("key"), QStringLiteral("value")})},
        {QStringLiteral("delete_env_var"),
         QStringLiteral("Delete a variable (every definition of it) from an app's .env file. Asks "
                        "the user for confirmation; a backup is saved first."),
         schema({{QStringLiteral("app"), appProperty},
                 {QStringLiteral("key"),
                  property(QStringLiteral("string"), QStringLiteral("Variable name."))},
                 {QStringLiteral("file"), envFile}},
                {QStringLiteral("app"), QStringLiteral("key")})},
    };
    for (const Case& c : cases) {
        const QJsonObject tool = named(tools, c.name);
        EXPECT_EQ(tool.value(QStringLiteral("description")).toString(), c.description)
            << c.name.toStdString();
        EXPECT_JSON_EQ(tool.value(QStringLiteral("inputSchema")).toObject(), c.schema);
    }
}

TEST(ControlToolsSettleTime, WholeSecondsClampedBetweenHalfASecondAndFifteen)
{
    struct Case
    {
        std::optional<QJsonValue> given;
        std::chrono::milliseconds expected;
    };
    const QList<Case> cases{
        {std::nullopt, 3000ms},
        {QJsonValue(0), 500ms},
        {QJsonValue(-4), 500ms},
        {QJsonValue(0.9), 500ms},
        {QJsonValue(1), 1000ms},
        {QJsonValue(2.7), 2000ms},
        {QJsonValue(QStringLiteral("7")), 7000ms},
        {QJsonValue(15), 15000ms},
        {QJsonValue(60), 15000ms},
        {QJsonValue(1e300), 3000ms},
        {QJsonValue(QStringLiteral("9000000000000000000")), 15000ms},
        {QJsonValue(QStringLiteral("soon")), 3000ms},
        {QJsonValue(true), 3000ms},
    };
    for (const Case& c : cases) {
        QJsonObject values;
        if (c.given)
            values.insert(QStringLiteral("wait_seconds"), *c.given);
        EXPECT_EQ(ControlTools::settleTime(MCPArguments(values)).count(), c.expected.count())
            << QJsonDocument(values).toJson(QJsonDocument::Compact).toStdString();
    }
}
