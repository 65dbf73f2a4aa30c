#include "agents/MCPActivityLog.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <sys/stat.h>

using Entry = MCPActivityLog::Entry;
using Outcome = MCPActivityLog::Outcome;

namespace {

Entry entry(const QString& client, const QString& tool, std::optional<QString> app = std::nullopt,
            Outcome outcome = Outcome::succeeded, std::optional<QString> message = std::nullopt)
{
    return {QUuid::createUuid(),
            QDateTime::fromMSecsSinceEpoch(1735689600500, QTimeZone::utc()),
            client,
            tool,
            std::move(app),
            outcome,
            std::move(message)};
}

QJsonArray storedArray()
{
    return QJsonDocument::fromJson(readFile(Paths::activityFile())).array();
}

// The file once the log's writes have caught up.
QJsonArray storedArray(MCPActivityLog& log)
{
    log.flush();
    return storedArray();
}

} // namespace

TEST(MCPActivityLog, WritesCompactEntriesThatReadBack)
{
    TestEnvironment env;
    MCPActivityLog log;
    EXPECT_EQ(log.filePath(), Paths::activityFile());
    const Entry full =
        entry(QStringLiteral("Claude Code"), QStringLiteral("stop_app"), QStringLiteral("web"),
              Outcome::denied, QStringLiteral("The user declined."));
    const Entry bare = entry(QStringLiteral("Cursor"), QStringLiteral("list_apps"));
    log.record(full);
    log.record(bare);

    log.flush();
    const QByteArray bytes = readFile(Paths::activityFile());
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains(": "));
    const QJsonArray array = storedArray();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject first = array.at(0).toObject();
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(first.value(QStringLiteral("id")).toString())
            .hasMatch());
    EXPECT_EQ(first.value(QStringLiteral("date")), QJsonValue(757382400.5));
    EXPECT_EQ(first.value(QStringLiteral("client")), QJsonValue(QStringLiteral("Claude Code")));
    EXPECT_EQ(first.value(QStringLiteral("tool")), QJsonValue(QStringLiteral("stop_app")));
    EXPECT_EQ(first.value(QStringLiteral("app")), QJsonValue(QStringLiteral("web")));
    EXPECT_EQ(first.value(QStringLiteral("outcome")), QJsonValue(QStringLiteral("denied")));
    EXPECT_EQ(first.value(QStringLiteral("message")),
              QJsonValue(QStringLiteral("The user declined.")));
    const QJsonObject second = array.at(1).toObject();
    EXPECT_FALSE(second.contains(QStringLiteral("app")));
    EXPECT_FALSE(second.contains(QStringLiteral("message")));

    MCPActivityLog reloaded;
    reloaded.load();
    ASSERT_EQ(reloaded.entries().size(), 2);
    EXPECT_EQ(reloaded.entries().at(0), full);
    EXPECT_EQ(reloaded.entries().at(1), bare);
    EXPECT_EQ(reloaded.entries().at(1).app, std::nullopt);
    EXPECT_EQ(reloaded.entries().at(1).message, std::nullopt);
}

TEST(MCPActivityLog, The501stEntryDropsTheFirst)
{
    TestEnvironment env;
    MCPActivityLog log;
    for (int i = 1; i <= 501; ++i)
        log.record(entry(QStringLiteral("c"), QStringLiteral("tool%1").arg(i)));
    ASSERT_EQ(log.entries().size(), 500);
    EXPECT_EQ(log.entries().first().tool, QStringLiteral("tool2"));
    EXPECT_EQ(log.entries().last().tool, QStringLiteral("tool501"));
    const QJsonArray array = storedArray(log);
    ASSERT_EQ(array.size(), 500);
    EXPECT_EQ(array.first().toObject().value(QStringLiteral("tool")),
              QJsonValue(QStringLiteral("tool2")));
    EXPECT_EQ(array.last().toObject().value(QStringLiteral("tool")),
              QJsonValue(QStringLiteral("tool501")));
}

TEST(MCPActivityLog, LongerFileLoadsWholeAndIsCutAtTheNextRecord)
{
    TestEnvironment env;
    QJsonArray array;
    for (int i = 0; i < 600; ++i)
        array.append(entry(QStringLiteral("c"), QStringLiteral("t%1").arg(i)).toJSON());
    writeFile(Paths::activityFile(), QJsonDocument(array).toJson(QJsonDocument::Compact));
    MCPActivityLog log;
    log.load();
    EXPECT_EQ(log.entries().size(), 600);
    log.record(entry(QStringLiteral("c"), QStringLiteral("new")));
    EXPECT_EQ(log.entries().size(), 500);
    EXPECT_EQ(log.entries().first().tool, QStringLiteral("t101"));
}

TEST(MCPActivityLog, FaultyFilesLoadEmptyAndAreOverwritten)
{
    const QByteArray valid =
        QJsonDocument(QJsonArray{entry(QStringLiteral("c"), QStringLiteral("t")).toJSON()})
            .toJson(QJsonDocument::Compact);
    const QByteArray contents[] = {
        "[]",
        "{}",
        valid.left(valid.size() - 5), // truncated array
        R"([{"id":"not-a-uuid","date":0,"client":"c","tool":"t","outcome":"failed"}])",
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":0,"client":"c","outcome":"failed"}])",
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":0,"client":"c","tool":"t","outcome":"maybe"}])",
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":"0","client":"c","tool":"t","outcome":"failed"}])",
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":0,"client":"c","tool":"t","outcome":"failed","app":3}])",
        "",
    };
    for (const QByteArray& content : contents) {
        TestEnvironment env;
        writeFile(Paths::activityFile(), content);
        MCPActivityLog log;
        log.load();
        EXPECT_TRUE(log.entries().isEmpty()) << content.constData();
        log.record(entry(QStringLiteral("c"), QStringLiteral("after")));
        EXPECT_EQ(storedArray(log).size(), 1) << content.constData();
    }
}

TEST(MCPActivityLog, RecordsMadeDuringAWriteReachTheFileByThemselves)
{
    TestEnvironment env;
    MCPActivityLog log;
    for (int i = 1; i <= 50; ++i)
        log.record(entry(QStringLiteral("c"), QStringLiteral("tool%1").arg(i)));
    // Only the event loop runs: the writes follow one another until the file is complete.
    EXPECT_TRUE(waitUntil([] { return storedArray().size() == 50; }, 10000));
    EXPECT_EQ(storedArray().last().toObject().value(QStringLiteral("tool")),
              QJsonValue(QStringLiteral("tool50")));
}

TEST(MCPActivityLog, TheLastEntriesAreWrittenWhenTheLogGoes)
{
    TestEnvironment env;
    {
        MCPActivityLog log;
        for (int i = 1; i <= 20; ++i)
            log.record(entry(QStringLiteral("c"), QStringLiteral("tool%1").arg(i)));
    }
    MCPActivityLog reloaded;
    reloaded.load();
    ASSERT_EQ(reloaded.entries().size(), 20);
    EXPECT_EQ(reloaded.entries().last().tool, QStringLiteral("tool20"));
}

TEST(MCPActivityLog, MissingFileLoadsEmpty)
{
    TestEnvironment env;
    MCPActivityLog log;
    log.load();
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST(MCPActivityLog, ClearWritesAnEmptyArray)
{
    TestEnvironment env;
    MCPActivityLog log;
    log.record(entry(QStringLiteral("c"), QStringLiteral("t")));
    QSignalSpy changed(&log, &MCPActivityLog::entriesChanged);
    log.clear();
    EXPECT_TRUE(log.entries().isEmpty());
    log.flush();
    EXPECT_EQ(readFile(Paths::activityFile()), QByteArray("[]"));
    EXPECT_EQ(changed.count(), 1);
    QFile::remove(Paths::activityFile());
    log.clear(); // nothing changed: no signal, the file is still written
    EXPECT_EQ(changed.count(), 1);
    log.flush();
    EXPECT_EQ(readFile(Paths::activityFile()), QByteArray("[]"));
}

TEST(MCPActivityLog, ClientsAreDistinctAndSorted)
{
    MCPActivityLog log(std::nullopt);
    log.record(entry(QStringLiteral("Cursor"), QStringLiteral("t")));
    log.record(entry(QStringLiteral("Claude Code"), QStringLiteral("t")));
    log.record(entry(QStringLiteral("Cursor"), QStringLiteral("t")));
    EXPECT_EQ(log.clients(),
              (QStringList{QStringLiteral("Claude Code"), QStringLiteral("Cursor")}));
}

TEST(MCPActivityLog, DateZeroIsTheStartOf2001)
{
    TestEnvironment env;
    writeFile(
        Paths::activityFile(),
        R"([{"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","date":0,"client":"c","tool":"t","outcome":"succeeded","app":null}])");
    MCPActivityLog log;
    log.load();
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.entries().first().date,
              QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(log.entries().first().app, std::nullopt);
    EXPECT_EQ(log.entries().first().id,
              QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
}

TEST(MCPActivityLog, MemoryOnlyAndUnwritableFilesKeepTheEntries)
{
    TestEnvironment env;
    MCPActivityLog memory(std::nullopt);
    memory.record(entry(QStringLiteral("c"), QStringLiteral("t")));
    EXPECT_EQ(memory.entries().size(), 1);

    // The data folder's place is taken by a plain file, so nothing can be written there.
    writeFile(env.root() + QStringLiteral("/blocker"), "x");
    MCPActivityLog blocked(env.root() + QStringLiteral("/blocker/mcp-activity.json"));
    QSignalSpy changed(&blocked, &MCPActivityLog::entriesChanged);
    blocked.record(entry(QStringLiteral("c"), QStringLiteral("t")));
    blocked.record(entry(QStringLiteral("c"), QStringLiteral("u")));
    EXPECT_EQ(blocked.entries().size(), 2);
    EXPECT_EQ(changed.count(), 2);
}

TEST(MCPActivityLog, TheFileIsTheOwnersOnlyWhateverTheUmaskOrTheModeItHad)
{
    TestEnvironment env;
    // With no umask at all, a file made with the usual mode of new files is open to everyone.
    const mode_t previousUmask = ::umask(0);
    const auto modeOf = [](const QString& path) {
        struct stat status
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                         : mode_t(07777);
    };
    const QString path = Paths::activityFile();
    {
        MCPActivityLog log;
        log.record(entry(QStringLiteral("c"), QStringLiteral("t")));
        log.flush();
    }
    EXPECT_EQ(modeOf(path), 0600u);

    // A file someone opened up is narrowed at the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    {
        MCPActivityLog log;
        log.load();
        log.record(entry(QStringLiteral("c"), QStringLiteral("u")));
        log.flush();
    }
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(storedArray().size(), 2);
    ::umask(previousUmask);
}
