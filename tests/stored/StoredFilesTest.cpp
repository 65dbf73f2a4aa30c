// Every file the program keeps is a contract with the files earlier builds left on disk. Each
// fixture here was written by hand the way the file's format shows it, not by our own code, so a
// key renamed in the code cannot slip through a test that only reads back what it wrote.

#include "agents/ClaudeDesktopConfig.h"
#include "agents/MCPActivityLog.h"
#include "agents/MCPSettings.h"
#include "core/AppStore.h"
#include "core/GeneralSettings.h"
#include "core/OrphanMonitor.h"
#include "core/Paths.h"
#include "core/ReferenceDate.h"
#include "core/RunningRegistry.h"

#include "ChildGroup.h"
#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Reads a hand-written fixture from the STORED_FIXTURES folder as raw bytes, which lets the tests
// compare written files byte for byte.
QByteArray fixture(const char* name)
{
    return readFile(QStringLiteral(STORED_FIXTURES "/") + QLatin1String(name));
}

// Builds an entry with only id, name, folder and command set; every other field keeps its default.
AppEntry entryOf(const QString& id, const QString& name, const QString& folder,
                 const QString& command)
{
    AppEntry entry;
    entry.id = id;
    entry.name = name;
    entry.folder = folder;
    entry.command = command;
    return entry;
}

// The top-level keys as a set, so two objects compare on which keys they have, whatever their
// order.
QSet<QString> keysOf(const QJsonObject& object)
{
    const QStringList keys = object.keys();
    return {keys.begin(), keys.end()};
}

TEST(StoredFiles, AppsFileReadsAndIsWrittenBackByteForByte)
{
    // Created first, as in every test here, before any file is written under Paths.
    const TestEnvironment environment;
    writeFile(Paths::appsFile(), fixture("apps.json"));
    AppStore store(Paths::appsFile());
    ASSERT_TRUE(store.load());

    ASSERT_EQ(store.apps().size(), 2);
    AppEntry shop;
    shop.id = QStringLiteral("shop");
    shop.name = QStringLiteral("Shop (Città)");
    shop.folder = QStringLiteral("/home/me/projects/shop");
    shop.command = QStringLiteral("npm run dev -- --host");
    shop.url = QStringLiteral("http://localhost:${PORT:-5173}/admin");
    shop.envFiles = {QStringLiteral(".env"), QStringLiteral("config/.env.local")};
    shop.notes = QStringLiteral("Needs the API first.\nThen run the seed.");
    shop.browserBundleID = QStringLiteral("firefox-esr");
    AppEntry api;
    api.id = QStringLiteral("api");
    api.name = QStringLiteral("API");
    api.folder = QStringLiteral("/home/me/projects/api");
    api.command = QStringLiteral("uv run fastapi dev");
    // Shop carries every field, including a non-ASCII name, an unexpanded ${PORT:-5173} and a
    // newline in its notes; api carries only the four basic ones.
    EXPECT_EQ(store.apps(), (QList<AppEntry>{shop, api}));

    // Two moves that end in the same order make the store write the list it read.
    ASSERT_TRUE(store.move({1}, 0));
    // Traced: [shop, api] becomes [api, shop], then [shop, api] again.
    ASSERT_TRUE(store.move({1}, 0));
    EXPECT_EQ(readFile(Paths::appsFile()), fixture("apps.json"));
}

TEST(StoredFiles, ReadinessOfEachKindReadsAndIsWrittenBackByteForByte)
{
    const TestEnvironment environment;
    writeFile(Paths::appsFile(), fixture("apps-readiness.json"));
    AppStore store(Paths::appsFile());
    ASSERT_TRUE(store.load());
    // No entry of this fixture was set aside.
    EXPECT_TRUE(store.setAside().isEmpty());

    ASSERT_EQ(store.apps().size(), 3);
    using Kind = AppReadiness::Kind;
    // The first entry uses an output pattern with a 60 s bound; the second expects
    // AppReadiness::defaultTimeoutSeconds.
    EXPECT_EQ(store.apps().at(0).readiness,
              (AppReadiness{Kind::output, {}, QStringLiteral("ready in * ms"), 60}));
    EXPECT_EQ(store.apps().at(1).readiness,
              (AppReadiness{Kind::url,
                            QStringLiteral("http://127.0.0.1:8000/health"),
                            {},
                            AppReadiness::defaultTimeoutSeconds}));
    EXPECT_EQ(store.apps().at(2).readiness.kind, Kind::none);

    ASSERT_TRUE(store.move({2}, 0));
    // Traced: [a, b, c] becomes [c, a, b], then moving index 0 to 3, one past the end, gives [a,
    // b, c].
    ASSERT_TRUE(store.move({0}, 3));
    EXPECT_EQ(readFile(Paths::appsFile()), fixture("apps-readiness.json"));
}

TEST(StoredFiles, RunningFileReadsWithEitherSpellingOfTheAppKeyAndIsWrittenAsTheFormatShows)
{
    // Both fixtures must give the same records.
    for (const char* name : {"running.json", "running-appID.json"}) {
        SCOPED_TRACE(name);
        const TestEnvironment environment;
        writeFile(Paths::runningFile(), fixture(name));
        const RunningRegistry registry;
        const QList<RunningRecord> records = registry.load();

        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records.at(0), (RunningRecord{QStringLiteral("shop"), 48213, 48213,
                                                QStringLiteral("npm run dev -- --host"),
                                                QStringLiteral("/home/me/projects/shop"),
                                                ReferenceDate::fromSeconds(787654321.25)}));
        EXPECT_EQ(records.at(1).appID, QStringLiteral("api"));

        registry.save(records);
        // Both inputs are written back as running.json, so the other spelling of the app key is
        // only ever read.
        EXPECT_EQ(readFile(Paths::runningFile()), fixture("running.json"));
    }
}

TEST(StoredFiles, AGroupRecordedInEitherSpellingIsFoundAsAnOrphan)
{
    for (const char* name : {"running.json", "running-appID.json"}) {
        SCOPED_TRACE(name);
        const TestEnvironment environment;
        const ChildGroup group(QStringLiteral("sleep 30"));
        // The fixture's first record, pointed at a group that really runs.
        QByteArray bytes = fixture(name);
        // The pid is replaced everywhere it appears in the bytes, and the start time is rounded to
        // 3 decimals. The test expects only this rewritten record to be found.
        bytes.replace("48213", QByteArray::number(group.pid()));
        bytes.replace("787654321.25",
                      QByteArray::number(ReferenceDate::toSeconds(group.spawnedAt()), 'f', 3));
        writeFile(Paths::runningFile(), bytes);

        OrphanMonitor monitor{RunningRegistry()};
        monitor.scan();
        ASSERT_EQ(monitor.orphans().size(), 1);
        EXPECT_EQ(monitor.orphans().at(0).appID, QStringLiteral("shop"));
        // The orphan's group id must be the live group's pid.
        EXPECT_EQ(monitor.orphans().at(0).pgid, group.pid());
    }
}

TEST(StoredFiles, PreferencesReadEveryKeyAndAreWrittenUnderTheSameNames)
{
    const TestEnvironment environment;
    writeFile(Paths::preferencesFile(), fixture("preferences.json"));
    // Built after the fixture is written, so it reads that file.
    const GeneralSettings general;
    EXPECT_EQ(general.appTheme(), GeneralSettings::Theme::dark);
    EXPECT_FALSE(general.showsMenuBarExtra());
    EXPECT_FALSE(general.notifiesUnexpectedExits());
    EXPECT_EQ(general.defaultBrowserBundleID(), QStringLiteral("org.chromium.Chromium"));
    const MCPSettings agents;
    EXPECT_TRUE(agents.enabled());
    EXPECT_TRUE(agents.allowControl());
    EXPECT_FALSE(agents.allowEditApps());
    EXPECT_TRUE(agents.allowEditEnv());
    EXPECT_FALSE(agents.allowSensitiveValues());
    EXPECT_FALSE(agents.confirmControl());
    EXPECT_TRUE(agents.httpEnabled());
    EXPECT_EQ(agents.httpPort(), 48123);

    // Every setter, starting from no file, must land on the fixture's keys and nothing else.
    writeFile(Paths::preferencesFile(), "{}");
    GeneralSettings writtenGeneral;
    MCPSettings writtenAgents;
    ASSERT_TRUE(writtenGeneral.setAppTheme(GeneralSettings::Theme::dark));
    ASSERT_TRUE(writtenGeneral.setShowsMenuBarExtra(false));
    ASSERT_TRUE(writtenGeneral.setNotifiesUnexpectedExits(false));
    ASSERT_TRUE(writtenGeneral.setDefaultBrowserBundleID(QStringLiteral("org.chromium.Chromium")));
    ASSERT_TRUE(writtenAgents.setEnabled(true));
    ASSERT_TRUE(writtenAgents.setAllowControl(true));
    ASSERT_TRUE(writtenAgents.setAllowEditApps(false));
    ASSERT_TRUE(writtenAgents.setAllowEditEnv(true));
    ASSERT_TRUE(writtenAgents.setAllowSensitiveValues(false));
    ASSERT_TRUE(writtenAgents.setConfirmControl(false));
    ASSERT_TRUE(writtenAgents.setHTTPEnabled(true));
    ASSERT_TRUE(writtenAgents.setHTTPPort(48123));
    // The names differ from the fixture's apps; the next test shows that the stored map holds only
    // id and command.
    ASSERT_TRUE(writtenAgents.trustCommand(entryOf(QStringLiteral("api"), QStringLiteral("API"),
                                                   QStringLiteral("/home/me/projects/api"),
                                                   QStringLiteral("uv run fastapi dev"))));
    ASSERT_TRUE(writtenAgents.trustCommand(entryOf(QStringLiteral("shop"), QStringLiteral("Shop"),
                                                   QStringLiteral("/home/me/projects/shop"),
                                                   QStringLiteral("npm run dev -- --host"))));
    // Compared as parsed objects, so key order and spacing do not matter here, unlike the apps
    // file.
    EXPECT_EQ(QJsonDocument::fromJson(readFile(Paths::preferencesFile())).object(),
              QJsonDocument::fromJson(fixture("preferences.json")).object());
}

TEST(StoredFiles, TrustedCommandsReadFromTheirMap)
{
    const TestEnvironment environment;
    writeFile(Paths::preferencesFile(), fixture("preferences.json"));
    const MCPSettings settings;
    EXPECT_EQ(settings.trustedCommands(),
              (QMap<QString, QString>{
                  {QStringLiteral("api"), QStringLiteral("uv run fastapi dev")},
                  {QStringLiteral("shop"), QStringLiteral("npm run dev -- --host")}}));
    AppEntry shop;
    shop.id = QStringLiteral("shop");
    shop.name = QStringLiteral("Shop");
    shop.folder = QStringLiteral("/home/me/projects/shop");
    shop.command = QStringLiteral("npm run dev -- --host");
    EXPECT_TRUE(settings.isTrusted(shop));
    shop.command += QLatin1Char(' ');
    // The trailing space makes the command untrusted, so the command is matched exactly.
    EXPECT_FALSE(settings.isTrusted(shop));
}

TEST(StoredFiles, ActivityLogReadsAndWritesTheFormatsKeys)
{
    const TestEnvironment environment;
    writeFile(Paths::activityFile(), fixture("mcp-activity.json"));
    MCPActivityLog log;
    log.load();
    ASSERT_EQ(log.entries().size(), 3);
    const MCPActivityLog::Entry& first = log.entries().at(0);
    EXPECT_EQ(first.id, QUuid(QStringLiteral("0F8A53D2-6C1B-4E5A-9D3E-2B7C4A1F9E60")));
    // The fixture's half second, in UTC, must survive reading.
    EXPECT_EQ(first.date, QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 500), QTimeZone::utc()));
    EXPECT_EQ(first.client, QStringLiteral("Claude Code"));
    EXPECT_EQ(first.tool, QStringLiteral("stop_app"));
    EXPECT_EQ(first.app, QStringLiteral("web"));
    EXPECT_EQ(first.outcome, MCPActivityLog::Outcome::succeeded);
    // A missing message reads as nullopt, not as an empty string.
    EXPECT_EQ(first.message, std::nullopt);
    EXPECT_EQ(log.entries().at(1).outcome, MCPActivityLog::Outcome::denied);
    EXPECT_EQ(log.entries().at(2).app, std::nullopt);
    EXPECT_EQ(log.entries().at(2).message, QStringLiteral("Agents are disabled."));

    const MCPActivityLog::Entry again = log.entries().at(1);
    // Recording a copy of the second entry adds it at the end: after flush, the first three
    // objects match the fixture and the fourth equals its second.
    log.record(again);
    log.flush();
    const QJsonArray written = QJsonDocument::fromJson(readFile(Paths::activityFile())).array();
    const QJsonArray handWritten = QJsonDocument::fromJson(fixture("mcp-activity.json")).array();
    ASSERT_EQ(written.size(), 4);
    for (int i = 0; i < handWritten.size(); ++i)
        EXPECT_EQ(written.at(i).toObject(), handWritten.at(i).toObject()) << i;
    EXPECT_EQ(written.at(3).toObject(), handWritten.at(1).toObject());
    EXPECT_FALSE(readFile(Paths::activityFile()).contains('\n')) << "the file is compact";
}

TEST(StoredFiles, ClaudeDesktopFileIsMergedAndBackedUpAsItWas)
{
    const TestEnvironment environment;
    const QString path = Paths::claudeDesktopConfig();
    writeFile(path, fixture("claude_desktop_config.json"));
    // The expected backup name puts this time as year, month and day digits, then hour, minute and
    // second digits.
    const QDateTime now(QDate(2025, 3, 5), QTime(14, 7, 9));

    const auto backup =
        ClaudeDesktopConfig::install(path, QStringLiteral("/usr/bin/orvane-mcp"), now);
    ASSERT_TRUE(backup) << backup.error().description().toStdString();
    // The result holds an optional backup path; it must be set here because a configuration
    // already existed.
    ASSERT_TRUE(backup->has_value());
    EXPECT_EQ(**backup, path + QStringLiteral(".backup-20250305-140709"));
    // The backup holds the earlier file's bytes unchanged.
    EXPECT_EQ(readFile(**backup), fixture("claude_desktop_config.json"));

    const QJsonObject merged = QJsonDocument::fromJson(readFile(path)).object();
    const QJsonObject before =
        QJsonDocument::fromJson(fixture("claude_desktop_config.json")).object();
    // The merge keeps every top-level key and the other servers as they were, and adds an
    // orvane-deploy entry holding only its command.
    EXPECT_EQ(keysOf(merged), keysOf(before));
    EXPECT_EQ(merged.value(QStringLiteral("globalShortcut")),
              before.value(QStringLiteral("globalShortcut")));
    const QJsonObject servers = merged.value(QStringLiteral("mcpServers")).toObject();
    EXPECT_EQ(
        servers.value(QStringLiteral("filesystem")),
        before.value(QStringLiteral("mcpServers")).toObject().value(QStringLiteral("filesystem")));
    EXPECT_EQ(servers.value(QStringLiteral("orvane-deploy")).toObject(),
              (QJsonObject{{QStringLiteral("command"), QStringLiteral("/usr/bin/orvane-mcp")}}));
}

} // namespace
