/*
 * Tests the registry of running apps through its JSON file under a test home: where the file
 * lives, its exact bytes, how add, remove and removeRecords change it, and that unreadable or
 * unwritable files give an empty list.
 */
#include "core/RunningRegistry.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The pid doubles as the pgid, and the command and folder are fixed, so records differ only in app
// id, pid and start time.
RunningRecord record(const QString& appID, qint32 pid, qint64 startedAtMs = 1'700'000'000'123)
{
    return RunningRecord{appID,
                         pid,
                         pid,
                         QStringLiteral("npm run dev"),
                         QStringLiteral("/home/me/web"),
                         QDateTime::fromMSecsSinceEpoch(startedAtMs, Qt::UTC)};
}

TEST(RunningRegistry, DefaultsToTheDataFolder)
{
    const TestEnvironment environment;
    EXPECT_EQ(RunningRegistry().filePath(),
              environment.home() + QStringLiteral("/.local/share/Brevant/running.json"));
}

TEST(RunningRegistry, WritesSortedPrettyJSONWithReferenceDates)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    RunningRecord first = record(QStringLiteral("web"), 4242);
    // startedAt is written as seconds after 2001-01-01T00:00:00Z, so one minute and half a second
    // comes out as 60.5, with the keys sorted.
    first.startedAt =
        QDateTime::fromString(QStringLiteral("2001-01-01T00:01:00.5Z"), Qt::ISODateWithMs);
    registry.add(first);
    EXPECT_EQ(readFile(registry.filePath()), QByteArray("[\n"
                                                        "  {\n"
                                                        "    \"appId\" : \"web\",\n"
                                                        "    \"command\" : \"npm run dev\",\n"
                                                        "    \"folder\" : \"/home/me/web\",\n"
                                                        "    \"pgid\" : 4242,\n"
                                                        "    \"pid\" : 4242,\n"
                                                        "    \"startedAt\" : 60.5\n"
                                                        "  }\n"
                                                        "]"));
    EXPECT_EQ(registry.load(), QList<RunningRecord>{first});
}

TEST(RunningRegistry, AddReplacesTheAppsEarlierRecordAtTheEnd)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    registry.add(record(QStringLiteral("a"), 10));
    registry.add(record(QStringLiteral("b"), 20));
    // The second add for a drops its first record and appends the new one, so b now comes first.
    registry.add(record(QStringLiteral("a"), 30));
    EXPECT_EQ(registry.load(), (QList<RunningRecord>{record(QStringLiteral("b"), 20),
                                                     record(QStringLiteral("a"), 30)}));
}

TEST(RunningRegistry, RemoveWritesOnlyWhenSomethingWasDropped)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    // A compact file: any rewrite would change its bytes.
    registry.save({record(QStringLiteral("a"), 10)});
    const QByteArray compact =
        "[{\"appId\":\"a\",\"command\":\"npm run dev\",\"folder\":\"/home/me/web\","
        "\"pgid\":10,\"pid\":10,\"startedAt\":721692800.123}]";
    writeFile(registry.filePath(), compact);
    // No record has this id, so the file must stay byte for byte as it was.
    registry.remove(QStringLiteral("other"));
    EXPECT_EQ(readFile(registry.filePath()), compact);
    registry.remove(QStringLiteral("a"));
    // Dropping the only record rewrites the file as an empty array.
    EXPECT_EQ(readFile(registry.filePath()), QByteArray("[]"));
}

TEST(RunningRegistry, RemoveRecordsDropsOnlyEqualRecordsAndAlwaysWrites)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    registry.save({record(QStringLiteral("a"), 10), record(QStringLiteral("b"), 20)});
    // This a starts at 5 ms, so it differs from the stored a only in startedAt and is kept; b
    // matches in every field and is dropped.
    registry.removeRecords({record(QStringLiteral("a"), 10, 5), record(QStringLiteral("b"), 20)});
    EXPECT_EQ(registry.load(), QList<RunningRecord>{record(QStringLiteral("a"), 10)});

    const QByteArray compact =
        "[{\"appId\":\"a\",\"command\":\"npm run dev\",\"folder\":\"/home/me/web\","
        "\"pgid\":10,\"pid\":10,\"startedAt\":721692800.123}]";
    writeFile(registry.filePath(), compact);
    // An empty list drops nothing yet still rewrites, so the bytes change while the loaded records
    // stay the same.
    registry.removeRecords({});
    EXPECT_NE(readFile(registry.filePath()), compact);
    EXPECT_EQ(registry.load(), QList<RunningRecord>{record(QStringLiteral("a"), 10)});
}

TEST(RunningRegistry, DamagedFilesReadAsEmpty)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    EXPECT_TRUE(registry.load().isEmpty()); // missing
    const QByteArray valid = "{\"appId\":\"a\",\"command\":\"c\",\"folder\":\"/"
                             "f\",\"pgid\":10,\"pid\":10,\"startedAt\":1.5}";
    // Each must load as nothing: text that is not JSON, an object instead of an array, a
    // non-object element, a second element missing fields (one bad element empties the whole
    // list), a fractional pgid, a pid of 2^32 that does not fit in qint32, and a string startedAt.
    for (const QByteArray& contents :
         {QByteArray("not json"), QByteArray("{}"), QByteArray("[1]"),
          "[" + valid + ",{\"appId\":\"b\"}]",
          QByteArray(valid).replace("\"pgid\":10", "\"pgid\":10.5").prepend('[').append(']'),
          QByteArray(valid).replace("\"pid\":10", "\"pid\":4294967296").prepend('[').append(']'),
          QByteArray(valid)
              .replace("\"startedAt\":1.5", "\"startedAt\":\"now\"")
              .prepend('[')
              .append(']')}) {
        writeFile(registry.filePath(), contents);
        EXPECT_TRUE(registry.load().isEmpty()) << contents.toStdString();
    }
    writeFile(registry.filePath(), "[" + valid + "]");
    // The valid element on its own loads, so each failure above comes from its one change.
    EXPECT_EQ(registry.load().size(), 1);
}

TEST(RunningRegistry, AFailedWriteIsSwallowed)
{
    const TestEnvironment environment;
    writeFile(environment.root() + QStringLiteral("/blocker"), "a file, not a folder");
    // blocker is a plain file, so no folder for running.json can be made inside it.
    const RunningRegistry registry(environment.root() + QStringLiteral("/blocker/running.json"));
    registry.add(record(QStringLiteral("a"), 10));
    // add must return normally, and the load still finds nothing.
    EXPECT_TRUE(registry.load().isEmpty());
}

} // namespace
