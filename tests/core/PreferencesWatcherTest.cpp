#include "core/PreferencesWatcher.h"
#include "core/Paths.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int deadlineMs = 10000;
constexpr int quietMs = 3 * PreferencesWatcher::debounceMs;

struct ChangeCase
{
    const char* name;
    std::function<void(const QString& file)> change;
    bool reported;
};

class PreferencesChanges : public testing::TestWithParam<ChangeCase>
{
};

TEST_P(PreferencesChanges, AreReportedOnceEach)
{
    TestEnvironment environment;
    const QString file = Paths::preferencesFile();
    writeFile(file, "{}");
    PreferencesWatcher watcher;
    ASSERT_TRUE(watcher.start());
    QSignalSpy changes(&watcher, &PreferencesWatcher::changed);
    GetParam().change(file);
    if (GetParam().reported) {
        ASSERT_TRUE(waitUntil([&] { return changes.size() > 0; }, deadlineMs));
    }
    waitUntil([] { return false; }, quietMs);
    EXPECT_EQ(changes.size(), GetParam().reported ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesChanges,
    testing::Values(
        ChangeCase{"WrittenInPlace",
                   [](const QString& file) {
                       QFile out(file);
                       ASSERT_TRUE(out.open(QIODevice::ReadWrite | QIODevice::Truncate));
                       out.write("{\"mcpEnabled\": true}");
                   },
                   true},
        ChangeCase{"ReplacedByRename",
                   [](const QString& file) {
                       writeFile(file + QStringLiteral(".new"), "{\"mcpEnabled\": true}");
                       ASSERT_EQ(std::rename(QFile::encodeName(file + QStringLiteral(".new")),
                                             QFile::encodeName(file)),
                                 0);
                   },
                   true},
        ChangeCase{"Deleted", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }, true},
        ChangeCase{"AnotherFileOfTheFolder",
                   [](const QString& file) {
                       writeFile(QFileInfo(file).absolutePath() + QStringLiteral("/notes.txt"),
                                 "x");
                   },
                   false}),
    [](const testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

TEST(PreferencesWatcher, SeesTheFirstFileOfAFolderThatDidNotExist)
{
    TestEnvironment environment;
    const QString file = Paths::preferencesFile();
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
    PreferencesWatcher watcher;
    ASSERT_TRUE(watcher.start());
    QSignalSpy changes(&watcher, &PreferencesWatcher::changed);
    writeFile(file, "{}");
    EXPECT_TRUE(waitUntil([&] { return changes.size() > 0; }, deadlineMs));
}

TEST(PreferencesWatcher, FollowsTheFolderWhenItIsRemovedAndMadeAgain)
{
    TestEnvironment environment;
    const QString file = Paths::preferencesFile();
    writeFile(file, "{}");
    PreferencesWatcher watcher;
    ASSERT_TRUE(watcher.start());
    QSignalSpy changes(&watcher, &PreferencesWatcher::changed);
    ASSERT_TRUE(QDir(QFileInfo(file).absolutePath()).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return changes.size() > 0; }, deadlineMs));
    waitUntil([] { return false; }, quietMs);
    const qsizetype before = changes.size();
    writeFile(file, "{\"mcpEnabled\": true}");
    EXPECT_TRUE(waitUntil([&] { return changes.size() > before; }, deadlineMs));
}

} // namespace
