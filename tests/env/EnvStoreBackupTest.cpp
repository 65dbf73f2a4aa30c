#include "EnvStoreTestSupport.h"

#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TEST(EnvStoreBackup, NamesCopiesAfterTheLocalTimeInAsciiDigits)
{
    const QDateTime time(QDate(2025, 3, 5), QTime(14, 7, 9, 42));
    EXPECT_EQ(EnvStore::backupName(QStringLiteral(".env.local"), time),
              QStringLiteral(".env.local.20250305-140709-042"));
    const QDateTime utc(QDate(2025, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc());
    EXPECT_EQ(EnvStore::backupName(QStringLiteral(".env"), utc),
              QStringLiteral(".env.")
                  + utc.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
}

TEST(EnvStoreBackup, TwoCopiesInTheSameMillisecondDifferByAFinalOne)
{
    StoreFixture f;
    const QDateTime time(QDate(2025, 3, 5), QTime(14, 7, 9, 42));
    const auto first = f.store.makeBackup("one", time);
    const auto second = f.store.makeBackup("two", time);
    const auto third = f.store.makeBackup("three", time);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(*first, f.backupFolder + QStringLiteral("/.env.20250305-140709-042"));
    EXPECT_EQ(*second, *first + u'1');
    EXPECT_EQ(*third, *first + QStringLiteral("11"));
    EXPECT_EQ(f.store.backups(), (QStringList{*first, *second, *third}));
    EXPECT_EQ(readFile(*second), QByteArray("two"));
}

TEST(EnvStoreBackup, CreatesPrivateFoldersAndFiles)
{
    StoreFixture f;
    writeFile(f.file, "A=1\n");
    ASSERT_TRUE(
        f.store.write(documentOf("A=2\n"), EnvStore::contentHash("A=1\n"), false).has_value());
    ASSERT_EQ(f.store.backups().size(), 1);
    EXPECT_EQ(permissionsOf(f.store.backups().first()), 0600);
    EXPECT_EQ(permissionsOf(f.backupFolder), 0700);
    EXPECT_EQ(permissionsOf(QFileInfo(f.backupFolder).absolutePath()), 0700);
}

TEST(EnvStoreBackup, KeepsTheTenNewestCopies)
{
    StoreFixture f;
    writeFile(f.file, "V=0\n");
    QString hash = EnvStore::contentHash("V=0\n");
    for (int save = 1; save <= 11; ++save) {
        const auto written = f.store.write(
            documentOf(QStringLiteral("V=%1\n").arg(save).toUtf8().constData()), hash, false);
        ASSERT_TRUE(written.has_value()) << written.error().description().toStdString();
        hash = written->hash;
    }
    const QStringList backups = f.store.backups();
    ASSERT_EQ(backups.size(), 10);
    // Saves 1 to 11 backed up the versions 0 to 10; version 0 is the one pruned.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(readFile(backups[i]), QStringLiteral("V=%1\n").arg(i + 1).toUtf8()) << i;
    EXPECT_EQ(readFile(f.file), QByteArray("V=11\n"));
}

TEST(EnvStoreBackup, NeverCountsOrRemovesFilesOfOtherTargets)
{
    StoreFixture f;
    const QStringList foreign = {
        QStringLiteral(".env.local.20250305-140709-042"),
        QStringLiteral(".env.local.20200101-000000-000"),
        QStringLiteral(".env.20250305-140709-04"),
        QStringLiteral(".env.20250305-140709-042x"),
        QStringLiteral(".env.20250305-140709-0422"),
        QStringLiteral(".env20250305-140709-042"),
        QStringLiteral(".env.2025030a-140709-042"),
        QStringLiteral("notes.txt"),
    };
    for (const QString& name : foreign)
        writeFile(f.backupFolder + u'/' + name, "keep");
    // Older than anything the saves will make: pruned first.
    const QString oldest = f.backupFolder + QStringLiteral("/.env.20000101-000000-0001");
    writeFile(oldest, "old");

    const QDateTime time(QDate(2025, 3, 5), QTime(14, 7, 9, 42));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(f.store.makeBackup("copy", time.addMSecs(i)).has_value());

    EXPECT_FALSE(QFileInfo::exists(oldest));
    EXPECT_EQ(f.store.backups().size(), 10);
    for (const QString& name : foreign)
        EXPECT_EQ(readFile(f.backupFolder + u'/' + name), QByteArray("keep")) << name.toStdString();
    EXPECT_EQ(EnvStore(f.folder + QStringLiteral("/.env.local"), f.backupFolder).backups().size(),
              2);
}

TEST(EnvStoreBackup, AMissingBackupFolderHasNoBackups)
{
    StoreFixture f;
    EXPECT_TRUE(f.store.backups().isEmpty());
}

} // namespace
