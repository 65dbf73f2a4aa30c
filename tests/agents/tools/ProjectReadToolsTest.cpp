#include "../MCPServiceFixture.h"
#include "agents/tools/MCPText.h"

#include <QFile>

#include <sys/stat.h>

class ProjectReadToolsTest : public MCPServiceFixture
{
protected:
    QJsonObject readEnv(const QString& appID, std::optional<QString> file = std::nullopt)
    {
        QJsonObject arguments{{QStringLiteral("app"), appID}};
        if (file)
            arguments.insert(QStringLiteral("file"), *file);
        return call(QStringLiteral("read_env"), arguments);
    }

    static QJsonObject variable(qint64 line, const QString& key, const QString& value, bool masked,
                                std::optional<qint64> duplicateOf = std::nullopt)
    {
        QJsonObject object{{QStringLiteral("line"), line},
                           {QStringLiteral("key"), key},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("masked"), masked}};
        if (duplicateOf)
            object.insert(QStringLiteral("ignoredDuplicateOfLine"), *duplicateOf);
        return object;
    }
};

TEST_F(ProjectReadToolsTest, ReadEnvGivesPhysicalLinesDuplicatesAndMaskedValues)
{
    const QString path = folder(QStringLiteral("web"));
    writeFile(path + QStringLiteral("/.env"),
              "# settings\nPORT=1\nAPI_TOKEN=\"tok\"\nCERT=\"line one\nline two\"\nPORT=2\n"
              "EMPTY_SECRET=\nexport NAME='x y'\n");
    setApps({app(QStringLiteral("web"), QStringLiteral("Web"), path)});
    const QString mask = MCPText::mask;
    const QJsonArray variables{
        variable(2, QStringLiteral("PORT"), QStringLiteral("1"), false),
        variable(3, QStringLiteral("API_TOKEN"), mask, true),
        variable(4, QStringLiteral("CERT"), QStringLiteral("line one\nline two"), false),
        variable(6, QStringLiteral("PORT"), QStringLiteral("2"), false, 2),
        variable(7, QStringLiteral("EMPTY_SECRET"), mask, true),
        variable(8, QStringLiteral("NAME"), QStringLiteral("x y"), false),
    };
    EXPECT_JSON_EQ(
        readEnv(QStringLiteral("web")),
        expectedResult(QStringLiteral(".env: 6 variables\nPORT=1\nAPI_TOKEN=") + mask
                           + QStringLiteral("\nCERT=line one\nline two\nPORT=2 (ignored, "
                                            "duplicate of line 2)\nEMPTY_SECRET=")
                           + mask + QStringLiteral("\nNAME=x y"),
                       QJsonObject{{QStringLiteral("file"), QStringLiteral(".env")},
                                   {QStringLiteral("variables"), variables}}));

    ASSERT_TRUE(settings.setAllowSensitiveValues(true));
    const QJsonArray shown =
        data(readEnv(QStringLiteral("web"))).value(QStringLiteral("variables")).toArray();
    EXPECT_JSON_EQ(shown.at(1).toObject(),
                   variable(3, QStringLiteral("API_TOKEN"), QStringLiteral("tok"), false));
    EXPECT_JSON_EQ(shown.at(4).toObject(),
                   variable(7, QStringLiteral("EMPTY_SECRET"), QString(), false));
}

TEST_F(ProjectReadToolsTest, ReadEnvChoosesTheFileInsideTheAppFolderOnly)
{
    const QString path = folder(QStringLiteral("web"));
    writeFile(path + QStringLiteral("/.env"), "A=1\n");
    writeFile(path + QStringLiteral("/config/.env.local"), "B=2\n");
    AppEntry web = app(QStringLiteral("web"), QStringLiteral("Web"), path);
    web.envFiles = {QStringLiteral(".env.local"), QStringLiteral(".env")};
    setApps(
        {web, app(QStringLiteral("bare"), QStringLiteral("Bare"), folder(QStringLiteral("bare")))});

    const QString outside =
        QStringLiteral("Invalid argument 'file': use a path relative to the app "
                       "folder, without '..'");
    struct Case
    {
        QString appID;
        std::optional<QString> file;
        QJsonObject expected;
    };
    const QList<Case> cases{
        {QStringLiteral("web"), QStringLiteral("../secrets/.env"),
         expectedResult(outside, {}, true)},
        {QStringLiteral("web"), QStringLiteral("/etc/hosts"), expectedResult(outside, {}, true)},
        {QStringLiteral("web"), QStringLiteral("config/../../x"),
         expectedResult(outside, {}, true)},
        {QStringLiteral("web"), QStringLiteral("config/.env.local"),
         expectedResult(QStringLiteral("config/.env.local: 1 variables\nB=2"),
                        QJsonObject{{QStringLiteral("file"), QStringLiteral("config/.env.local")},
                                    {QStringLiteral("variables"),
                                     QJsonArray{variable(1, QStringLiteral("B"),
                                                         QStringLiteral("2"), false)}}})},
        // The first configured file, which is missing: not an error.
        {QStringLiteral("web"), std::nullopt,
         expectedResult(QStringLiteral(".env.local does not exist yet."),
                        QJsonObject{{QStringLiteral("file"), QStringLiteral(".env.local")},
                                    {QStringLiteral("variables"), QJsonArray()}})},
        {QStringLiteral("web"), QStringLiteral(".env"),
         expectedResult(QStringLiteral(".env: 1 variables\nA=1"),
                        QJsonObject{{QStringLiteral("file"), QStringLiteral(".env")},
                                    {QStringLiteral("variables"),
                                     QJsonArray{variable(1, QStringLiteral("A"),
                                                         QStringLiteral("1"), false)}}})},
        // Without configured or discovered files, a .env still to be created.
        {QStringLiteral("bare"), std::nullopt,
         expectedResult(QStringLiteral(".env does not exist yet."),
                        QJsonObject{{QStringLiteral("file"), QStringLiteral(".env")},
                                    {QStringLiteral("variables"), QJsonArray()}})},
    };
    for (const Case& c : cases)
        EXPECT_JSON_EQ(readEnv(c.appID, c.file), c.expected);
}

TEST_F(ProjectReadToolsTest, ReadEnvNeverLeavesTheAppFolderThroughLinksOrConfiguredNames)
{
    const QString outsideFolder = folder(QStringLiteral("outside"));
    writeFile(outsideFolder + QStringLiteral("/.env"), "SECRET=outside\n");
    const QString path = folder(QStringLiteral("web"));
    writeFile(path + QStringLiteral("/config/.env.shared"), "A=1\n");
    ASSERT_TRUE(QFile::link(outsideFolder, path + QStringLiteral("/linked")));
    ASSERT_TRUE(QFile::link(outsideFolder + QStringLiteral("/.env"),
                            path + QStringLiteral("/.env.escape")));
    // A dangling link whose target, once created, would be outside.
    ASSERT_TRUE(QFile::link(outsideFolder + QStringLiteral("/new/.env"),
                            path + QStringLiteral("/.env.later")));
    ASSERT_TRUE(QFile::link(QStringLiteral("config/.env.shared"), path + QStringLiteral("/.env")));
    AppEntry web = app(QStringLiteral("web"), QStringLiteral("Web"), path);
    AppEntry absolute = app(QStringLiteral("absolute"), QStringLiteral("Absolute"),
                            folder(QStringLiteral("absolute")));
    absolute.envFiles = {outsideFolder + QStringLiteral("/.env")};
    AppEntry linked = app(QStringLiteral("linked"), QStringLiteral("Linked"), path);
    linked.envFiles = {QStringLiteral("linked/.env")};
    setApps({web, absolute, linked});

    const QString refusal =
        QStringLiteral("Invalid argument 'file': use a path relative to the app "
                       "folder, without '..'");
    struct Case
    {
        QString appID;
        std::optional<QString> file;
        bool refused;
    };
    const QList<Case> cases{
        {QStringLiteral("web"), QStringLiteral("linked/.env"), true},
        {QStringLiteral("web"), QStringLiteral(".env.escape"), true},
        {QStringLiteral("web"), QStringLiteral(".env.later"), true},
        {QStringLiteral("absolute"), std::nullopt, true},
        {QStringLiteral("linked"), std::nullopt, true},
        {QStringLiteral("linked"), QStringLiteral("linked/.env"), true},
        // A link that stays inside the folder is followed.
        {QStringLiteral("web"), QStringLiteral(".env"), false},
        {QStringLiteral("web"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        const QJsonObject result = readEnv(c.appID, c.file);
        const std::string label =
            (c.appID + QLatin1Char(' ') + c.file.value_or(QString())).toStdString();
        if (c.refused) {
            EXPECT_JSON_EQ(result, expectedResult(refusal, {}, true)) << label;
        } else {
            EXPECT_FALSE(isError(result)) << label;
            EXPECT_EQ(text(result), QStringLiteral(".env: 1 variables\nA=1")) << label;
        }
    }
}

TEST_F(ProjectReadToolsTest, ReadEnvRefusesAFIFOOrAnOversizedFile)
{
    const QString fifoFolder = folder(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoFolder + QStringLiteral("/.env")).constData(), 0600),
              0);
    const QString largeFolder = folder(QStringLiteral("large"));
    writeFile(largeFolder + QStringLiteral("/.env"), "A=1\n" + QByteArray(17 * 1024 * 1024, '#'));
    setApps({app(QStringLiteral("fifo"), QStringLiteral("FIFO"), fifoFolder),
             app(QStringLiteral("large"), QStringLiteral("Large"), largeFolder)});
    EXPECT_JSON_EQ(readEnv(QStringLiteral("fifo")),
                   expectedResult(QStringLiteral("Impossibile leggere il file: non è un file "
                                                 "normale"),
                                  {}, true));
    EXPECT_JSON_EQ(readEnv(QStringLiteral("large")),
                   expectedResult(QStringLiteral("Impossibile leggere il file: il file supera i "
                                                 "16 MB"),
                                  {}, true));
}

TEST_F(ProjectReadToolsTest, ReadEnvReportsAFileThatIsNotUTF8)
{
    const QString path = folder(QStringLiteral("web"));
    writeFile(path + QStringLiteral("/.env"), "A=\xff\xfe\n");
    setApps({app(QStringLiteral("web"), QStringLiteral("Web"), path)});
    const QJsonObject result = readEnv(QStringLiteral("web"));
    EXPECT_TRUE(isError(result));
    EXPECT_FALSE(text(result).isEmpty());
    EXPECT_FALSE(result.contains(QStringLiteral("structuredContent")));
}

TEST_F(ProjectReadToolsTest, ListEnvFilesNamesTheConfiguredOrDiscoveredFiles)
{
    const QString path = folder(QStringLiteral("web"));
    writeFile(path + QStringLiteral("/.env"), "A=1\n");
    writeFile(path + QStringLiteral("/.env.local"), "B=1\n");
    AppEntry configured = app(QStringLiteral("conf"), QStringLiteral("Conf"), path);
    configured.envFiles = {QStringLiteral(".env.local"), QStringLiteral(".env.prod")};
    setApps({configured, app(QStringLiteral("found"), QStringLiteral("Found"), path)});

    EXPECT_JSON_EQ(
        call(QStringLiteral("list_env_files"),
             QJsonObject{{QStringLiteral("app"), QStringLiteral("conf")}}),
        expectedResult(
            QStringLiteral(".env.local, .env.prod (not created yet)"),
            QJsonObject{
                {QStringLiteral("files"),
                 QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral(".env.local")},
                                        {QStringLiteral("exists"), true}},
                            QJsonObject{{QStringLiteral("name"), QStringLiteral(".env.prod")},
                                        {QStringLiteral("exists"), false}}}}}));
    EXPECT_EQ(text(call(QStringLiteral("list_env_files"),
                        QJsonObject{{QStringLiteral("app"), QStringLiteral("found")}})),
              QStringLiteral(".env, .env.local"));
}

TEST_F(ProjectReadToolsTest, DetectProjectExpandsTheHomeFolderAndRefusesWhatIsNoFolder)
{
    const QString site = environment.home() + QStringLiteral("/code/site");
    writeFile(site + QStringLiteral("/package.json"),
              R"({"name": "site", "scripts": {"dev": "vite"}})");
    writeFile(environment.home() + QStringLiteral("/notes.txt"), "x");

    const QJsonObject detected =
        call(QStringLiteral("detect_project"),
             QJsonObject{{QStringLiteral("folder"), QStringLiteral("~/code/site")}});
    EXPECT_FALSE(isError(detected));
    EXPECT_TRUE(text(detected).startsWith(QStringLiteral("Name: site")));
    EXPECT_TRUE(text(detected).contains(QStringLiteral(". Commands:\n- npm run dev (package.json")))
        << text(detected).toStdString();
    const QJsonObject first =
        data(detected).value(QStringLiteral("commands")).toArray().at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("command")).toString(), QStringLiteral("npm run dev"));
    EXPECT_TRUE(
        QStringList({QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high")})
            .contains(first.value(QStringLiteral("reliability")).toString()));

    const QString empty = environment.root() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    EXPECT_JSON_EQ(
        call(QStringLiteral("detect_project"), QJsonObject{{QStringLiteral("folder"), empty}}),
        expectedResult(QStringLiteral("Name: empty. No start command recognised."),
                       QJsonObject{{QStringLiteral("name"), QStringLiteral("empty")},
                                   {QStringLiteral("commands"), QJsonArray()}}));

    const QString missing = QStringLiteral("Invalid argument 'folder': the folder does not exist");
    for (const QString& folderArgument :
         {QStringLiteral("~/notes.txt"), QStringLiteral("/nonexistent/x")})
        EXPECT_JSON_EQ(call(QStringLiteral("detect_project"),
                            QJsonObject{{QStringLiteral("folder"), folderArgument}}),
                       expectedResult(missing, {}, true));
    EXPECT_JSON_EQ(
        call(QStringLiteral("detect_project"), QJsonObject{{QStringLiteral("folder"), 7}}),
        expectedResult(QStringLiteral("Missing required argument 'folder'."), {}, true));
}
