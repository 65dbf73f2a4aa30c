#include "agents/ClaudeDesktopConfig.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString relay = QStringLiteral("/opt/orvane/bin/orvane-mcp");

QDateTime march5()
{
    return QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9));
}

QJsonObject parse(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

TEST(ClaudeDesktopConfig, ConfigFileIsInTheClaudeConfigFolder)
{
    TestEnvironment env;
    EXPECT_EQ(ClaudeDesktopConfig::configPath(),
              env.home() + QStringLiteral("/.config/Claude/claude_desktop_config.json"));
}

TEST(ClaudeDesktopConfig, MergeIntoNothingGivesOnlyTheEntry)
{
    const QByteArray expected = "{\n  \"mcpServers\" : {\n    \"orvane-deploy\" : {\n"
                                "      \"command\" : \"/opt/orvane/bin/orvane-mcp\"\n    }\n  }\n}";
    EXPECT_EQ(ClaudeDesktopConfig::merge(std::nullopt, relay).value(), expected);
    EXPECT_EQ(ClaudeDesktopConfig::merge(QByteArray(), relay).value(), expected);
}

TEST(ClaudeDesktopConfig, MergeKeepsEverythingElseAndReplacesTheEntry)
{
    const QByteArray existing =
        R"({"theme":"dark","mcpServers":{"other":{"command":"/x","args":["a"]},)"
        R"("orvane-deploy":{"command":"/old/orvane-mcp","env":{"A":"1"}}}})";
    const QJsonObject merged = parse(ClaudeDesktopConfig::merge(existing, relay).value());
    EXPECT_EQ(merged.value(u"theme").toString(), u"dark");
    const QJsonObject servers = merged.value(u"mcpServers").toObject();
    EXPECT_EQ(servers.value(u"other").toObject(), parse(R"({"command":"/x","args":["a"]})"));
    EXPECT_EQ(servers.value(u"orvane-deploy").toObject(),
              QJsonObject({{QStringLiteral("command"), relay}}));
}

TEST(ClaudeDesktopConfig, MergeReplacesAnMCPServersThatIsNotAnObject)
{
    const QJsonObject merged =
        parse(ClaudeDesktopConfig::merge(R"({"mcpServers":[1,2]})", relay).value());
    EXPECT_EQ(merged.value(u"mcpServers").toObject().keys(),
              QStringList{QStringLiteral("orvane-deploy")});
}

TEST(ClaudeDesktopConfig, MergeRefusesWhatIsNotAJSONObject)
{
    const QString notObject = QStringLiteral("Il file di configurazione di Claude Desktop non è un "
                                             "oggetto JSON valido: modificalo a mano.");
    for (const QByteArray& bytes :
         {QByteArray("[1,2]"), QByteArray("\"text\""), QByteArray("42"), QByteArray("null")}) {
        const auto merged = ClaudeDesktopConfig::merge(bytes, relay);
        ASSERT_FALSE(merged) << bytes.constData();
        EXPECT_EQ(merged.error().kind(), ClaudeDesktopConfigError::Kind::notJSONObject);
        EXPECT_EQ(merged.error().description(), notObject);
    }
    const auto broken = ClaudeDesktopConfig::merge("{\"mcpServers\": {", relay);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), ClaudeDesktopConfigError::Kind::invalidJSON);
    QJsonParseError error{};
    QJsonDocument::fromJson("{\"mcpServers\": {", &error);
    EXPECT_EQ(broken.error().description(), error.errorString());
}

TEST(ClaudeDesktopConfig, InstallWithoutAFileCreatesItAndNoBackup)
{
    TestEnvironment env;
    const QString path = ClaudeDesktopConfig::configPath();
    const auto installed = ClaudeDesktopConfig::install(path, relay, march5());
    ASSERT_TRUE(installed) << installed.error().description().toStdString();
    EXPECT_FALSE(installed->has_value());
    EXPECT_EQ(readFile(path), ClaudeDesktopConfig::merge(std::nullopt, relay).value());
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("claude_desktop_config.json")});
}

TEST(ClaudeDesktopConfig, InstallKeepsABackupOfThePreviousFile)
{
    TestEnvironment env;
    const QString path = ClaudeDesktopConfig::configPath();
    const QByteArray previous =
        R"({"mcpServers":{"other":{"command":"/x"}},"globalShortcut":"Ctrl+Space"})";
    writeFile(path, previous);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const auto installed = ClaudeDesktopConfig::install(path, relay, march5());
    ASSERT_TRUE(installed) << installed.error().description().toStdString();
    const QString backup =
        path + QStringLiteral(".backup-") + march5().toString(u"yyyyMMdd-HHmmss");
    EXPECT_EQ(installed->value_or(QString()), backup);
    EXPECT_TRUE(backup.endsWith(u"claude_desktop_config.json.backup-20250305-140709"));
    EXPECT_EQ(readFile(backup), previous);
    EXPECT_EQ(QFile::permissions(backup), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QJsonObject now = parse(readFile(path));
    EXPECT_EQ(now.value(u"globalShortcut").toString(), u"Ctrl+Space");
    EXPECT_TRUE(now.value(u"mcpServers").toObject().contains(u"other"));
    EXPECT_TRUE(now.value(u"mcpServers").toObject().contains(u"orvane-deploy"));
}

TEST(ClaudeDesktopConfig, EmptyFileCountsAsEmptyObjectAndIsStillBackedUp)
{
    TestEnvironment env;
    const QString path = ClaudeDesktopConfig::configPath();
    writeFile(path, QByteArray());
    const auto installed = ClaudeDesktopConfig::install(path, relay, march5());
    ASSERT_TRUE(installed && installed->has_value());
    EXPECT_TRUE(QFileInfo::exists(**installed));
    EXPECT_EQ(QFileInfo(**installed).size(), 0);
    EXPECT_EQ(readFile(path), ClaudeDesktopConfig::merge(std::nullopt, relay).value());
}

TEST(ClaudeDesktopConfig, InstallingTwiceInOneSecondReplacesTheBackup)
{
    TestEnvironment env;
    const QString path = ClaudeDesktopConfig::configPath();
    writeFile(path, "{}");
    const auto first = ClaudeDesktopConfig::install(path, relay, march5());
    const auto second = ClaudeDesktopConfig::install(path, relay, march5().addMSecs(400));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(**first, **second);
    EXPECT_EQ(readFile(**second), readFile(path)); // the already merged file
}

TEST(ClaudeDesktopConfig, InvalidFileIsLeftUntouched)
{
    TestEnvironment env;
    const QString path = ClaudeDesktopConfig::configPath();
    for (const QByteArray& content : {QByteArray("{ not json"), QByteArray("[\"array\"]")}) {
        writeFile(path, content);
        const auto installed = ClaudeDesktopConfig::install(path, relay, march5());
        ASSERT_FALSE(installed);
        EXPECT_EQ(readFile(path), content);
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);
    }
}

TEST(ClaudeDesktopConfig, BackupThatCannotBeWrittenStopsBeforeTheFileIsTouched)
{
    TestEnvironment env;
    const QString path = ClaudeDesktopConfig::configPath();
    writeFile(path, "{}");
    // A folder where the backup should go makes its creation fail, as a full disk would.
    QDir().mkpath(ClaudeDesktopConfig::backupPath(path, march5()));
    const auto installed = ClaudeDesktopConfig::install(path, relay, march5());
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().kind(), ClaudeDesktopConfigError::Kind::file);
    EXPECT_FALSE(installed.error().description().isEmpty());
    EXPECT_EQ(readFile(path), "{}");
}

TEST(ClaudeDesktopConfig, OnlyARegularFileOfASensibleSizeIsRead)
{
    TestEnvironment env;
    const QString path = ClaudeDesktopConfig::configPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A pipe with no writer would hold a reader for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const auto fromPipe = ClaudeDesktopConfig::install(path, relay, march5());
    ASSERT_FALSE(fromPipe);
    EXPECT_TRUE(fromPipe.error().description().contains(u"non è un file ordinario"));
    EXPECT_FALSE(QFileInfo(path).isFile());
    QFile::remove(path);

    const QByteArray huge = "{\"padding\":\"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}";
    writeFile(path, huge);
    const auto fromHuge = ClaudeDesktopConfig::install(path, relay, march5());
    ASSERT_FALSE(fromHuge);
    EXPECT_TRUE(fromHuge.error().description().contains(u"troppo grande"));
    EXPECT_EQ(readFile(path), huge);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);
}
