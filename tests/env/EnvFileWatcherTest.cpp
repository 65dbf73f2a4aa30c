#include "env/EnvFileWatcher.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int deadlineMs = 10000;

// Lets the event loop run for a while, for checks that nothing (more) happens.
void spin(int ms)
{
    waitUntil([] { return false; }, ms);
}

// Saves the way editors that replace the file do: a new file renamed over the old one.
void saveByRename(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".tmp-save");
    writeFile(temporary, bytes);
    ASSERT_EQ(
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
}

// inotify instances open in this process.
int inotifyInstances()
{
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& entry :
         descriptors.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        char target[64] = {};
        const QByteArray link = QFile::encodeName(descriptors.filePath(entry));
        if (::readlink(link.constData(), target, sizeof(target) - 1) > 0
            && std::string_view(target) == "anon_inode:inotify")
            ++count;
    }
    return count;
}

void appendInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct WatchedFile
{
    TestEnvironment environment;
    QString folder = environment.root() + QStringLiteral("/project");
    QString file = folder + QStringLiteral("/.env");
    int reports = 0;
    QElapsedTimer clock;
    qint64 lastReportMs = -1;
    std::unique_ptr<EnvFileWatcher> watcher;

    explicit WatchedFile(bool createFile = true)
    {
        clock.start();
        QDir().mkpath(folder);
        if (createFile)
            writeFile(file, "A=1\n");
        start();
    }

    void start()
    {
        watcher = std::make_unique<EnvFileWatcher>(file, [this] {
            ++reports;
            lastReportMs = clock.elapsed();
        });
    }

    // Waits for the report of a change, then makes sure that the burst gave only one.
    void expectOneMoreReport(int before)
    {
        ASSERT_TRUE(waitUntil([&] { return reports > before; }, deadlineMs));
        spin(3 * EnvFileWatcher::debounceMs);
        EXPECT_EQ(reports, before + 1);
    }
};

TEST(EnvFileWatcher, ReportsAnInPlaceWriteOnce)
{
    WatchedFile w;
    ASSERT_TRUE(w.watcher->hasFileSource());
    ASSERT_TRUE(w.watcher->hasDirectorySource());
    for (int i = 0; i < 20; ++i)
        appendInPlace(w.file, "B=2\n");
    w.expectOneMoreReport(0);
}

TEST(EnvFileWatcher, ReportsOnlyAfterTheLastEventOfABurst)
{
    WatchedFile w;
    qint64 lastWriteMs = 0;
    for (int i = 0; i < 8; ++i) {
        appendInPlace(w.file, "B=2\n");
        lastWriteMs = w.clock.elapsed();
        spin(40);
    }
    ASSERT_TRUE(waitUntil([&] { return w.reports > 0 && w.clock.elapsed() > w.lastReportMs + 300; },
                          deadlineMs));
    EXPECT_GE(w.lastReportMs - lastWriteMs, EnvFileWatcher::debounceMs - 5);
}

TEST(EnvFileWatcher, FollowsAFileReplacedByRename)
{
    WatchedFile w;
    saveByRename(w.file, "A=2\n");
    w.expectOneMoreReport(0);
    EXPECT_TRUE(w.watcher->hasFileSource());
    appendInPlace(w.file, "B=3\n");
    w.expectOneMoreReport(1);
    saveByRename(w.file, "A=4\n");
    w.expectOneMoreReport(2);
    appendInPlace(w.file, "B=5\n");
    w.expectOneMoreReport(3);
}

// The link's folder is watched, the file it points to lives elsewhere: only the re-armed watch
// on the file itself can see a write to the new file after a save by rename.
TEST(EnvFileWatcher, RearmsTheFileWatchAfterARenameOverALinkedFile)
{
    WatchedFile w(false);
    const QString shared = w.environment.root() + QStringLiteral("/shared/real.env");
    writeFile(shared, "A=1\n");
    ASSERT_TRUE(QFile::link(shared, w.file));
    w.watcher.reset();
    spin(50);
    w.reports = 0;
    w.start();
    ASSERT_TRUE(w.watcher->hasFileSource());

    appendInPlace(shared, "B=2\n");
    w.expectOneMoreReport(0);
    saveByRename(shared, "A=3\n");
    w.expectOneMoreReport(1);
    appendInPlace(shared, "B=4\n");
    w.expectOneMoreReport(2);
}

TEST(EnvFileWatcher, ReportsDeletionAndReCreation)
{
    WatchedFile w;
    ASSERT_TRUE(QFile::remove(w.file));
    w.expectOneMoreReport(0);
    EXPECT_FALSE(w.watcher->hasFileSource());

    writeFile(w.file, "A=2\n");
    w.expectOneMoreReport(1);
    EXPECT_TRUE(w.watcher->hasFileSource());
    appendInPlace(w.file, "B=3\n");
    w.expectOneMoreReport(2);
}

TEST(EnvFileWatcher, StartsWithoutTheFileAndSeesItAppear)
{
    WatchedFile w(false);
    EXPECT_FALSE(w.watcher->hasFileSource());
    EXPECT_TRUE(w.watcher->hasDirectorySource());
    writeFile(w.file, "A=1\n");
    w.expectOneMoreReport(0);
    EXPECT_TRUE(w.watcher->hasFileSource());
}

TEST(EnvFileWatcher, ReportsAnyChangeInTheFolder)
{
    WatchedFile w;
    writeFile(w.folder + QStringLiteral("/other.txt"), "x");
    w.expectOneMoreReport(0);
}

TEST(EnvFileWatcher, WatchesNothingThatCannotBeOpenedAndRaisesNoError)
{
    TestEnvironment environment;
    const QString folder = environment.root() + QStringLiteral("/missing");
    int reports = 0;
    EnvFileWatcher watcher(folder + QStringLiteral("/.env"), [&] { ++reports; });
    EXPECT_FALSE(watcher.hasFileSource());
    EXPECT_FALSE(watcher.hasDirectorySource());
    writeFile(folder + QStringLiteral("/.env"), "A=1\n");
    spin(3 * EnvFileWatcher::debounceMs);
    EXPECT_EQ(reports, 0);
}

TEST(EnvFileWatcher, NothingRunsAfterTheWatcherIsGone)
{
    const int descriptors = openDescriptorCount();
    {
        WatchedFile w;
        appendInPlace(w.file, "B=2\n");
        spin(20); // the event is read and the report scheduled
        w.watcher.reset();
        spin(3 * EnvFileWatcher::debounceMs);
        EXPECT_EQ(w.reports, 0);
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

TEST(EnvFileWatcher, TheActionMayDestroyTheWatcher)
{
    TestEnvironment environment;
    const QString file = environment.root() + QStringLiteral("/.env");
    writeFile(file, "A=1\n");
    int reports = 0;
    std::unique_ptr<EnvFileWatcher> watcher;
    watcher = std::make_unique<EnvFileWatcher>(file, [&] {
        ++reports;
        watcher.reset();
    });
    appendInPlace(file, "B=2\n");
    ASSERT_TRUE(waitUntil([&] { return reports == 1; }, deadlineMs));
    EXPECT_EQ(watcher, nullptr);
}

// The kernel gives each user 128 inotify instances for all programs together: the watchers of a
// program with many .env files must not use one each.
TEST(EnvFileWatcher, ManyWatchersShareOneInotifyInstance)
{
    TestEnvironment environment;
    constexpr int count = 200;
    std::vector<int> reports(count, 0);
    std::vector<std::unique_ptr<EnvFileWatcher>> watchers;
    const auto file = [&](int i) {
        return environment.root() + QStringLiteral("/app%1/.env").arg(i);
    };
    for (int i = 0; i < count; ++i) {
        writeFile(file(i), "A=1\n");
        watchers.push_back(
            std::make_unique<EnvFileWatcher>(file(i), [&reports, i] { ++reports[i]; }));
        ASSERT_FALSE(watchers.back()->error().has_value())
            << i << ": " << watchers.back()->error()->description().toStdString();
        ASSERT_TRUE(watchers.back()->hasFileSource() && watchers.back()->hasDirectorySource()) << i;
    }
    EXPECT_EQ(inotifyInstances(), 1);

    const std::vector<int> changed = {0, count / 2, count - 1};
    for (const int i : changed)
        appendInPlace(file(i), "B=2\n");
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(changed.begin(), changed.end(),
                               [&](int i) { return reports[i] > 0; });
        },
        deadlineMs));
    spin(3 * EnvFileWatcher::debounceMs);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(reports[i], std::count(changed.begin(), changed.end(), i) ? 1 : 0) << i;
}

// Two watchers of one file share the kernel's watches; either may go without the other noticing.
TEST(EnvFileWatcher, WatchersOfOneFileOutliveEachOther)
{
    WatchedFile w;
    int otherReports = 0;
    auto other = std::make_unique<EnvFileWatcher>(w.file, [&] { ++otherReports; });
    saveByRename(w.file, "A=2\n");
    w.expectOneMoreReport(0);
    ASSERT_TRUE(waitUntil([&] { return otherReports == 1; }, deadlineMs));

    other.reset();
    appendInPlace(w.file, "B=2\n");
    w.expectOneMoreReport(1);
    EXPECT_TRUE(w.watcher->hasFileSource());

    other = std::make_unique<EnvFileWatcher>(w.file, [&] { ++otherReports; });
    w.watcher.reset();
    appendInPlace(w.file, "C=3\n");
    EXPECT_TRUE(waitUntil([&] { return otherReports == 2; }, deadlineMs));
}

} // namespace
