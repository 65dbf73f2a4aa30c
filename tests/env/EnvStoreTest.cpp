#include "EnvStoreTestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(EnvStore, ContentHashIsLowerCaseSha256)
{
    EXPECT_EQ(EnvStore::contentHash(QByteArray()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(EnvStore::contentHash(QByteArray("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(EnvStore, AMissingFileLoadsEmptyAndIsCreatedPrivate)
{
    StoreFixture f;
    const auto loaded = f.store.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->document, EnvDocument::empty());
    EXPECT_EQ(loaded->hash, std::nullopt);

    EnvDocument document = loaded->document;
    ASSERT_TRUE(document.addVariable(QStringLiteral("PORT"), QStringLiteral("3000")).has_value());
    const auto written = f.store.write(document, loaded->hash, false);
    ASSERT_TRUE(written.has_value()) << written.error().description().toStdString();
    EXPECT_EQ(readFile(f.file), QByteArray("PORT=3000\n"));
    EXPECT_EQ(written->hash, EnvStore::contentHash("PORT=3000\n"));
    EXPECT_EQ(written->document, document);
    EXPECT_EQ(permissionsOf(f.file), 0600);
    EXPECT_TRUE(f.store.backups().isEmpty());
    EXPECT_EQ(namesIn(f.folder), QStringList{QStringLiteral(".env")});
}

TEST(EnvStore, LoadParsesTheBytesAndHashesThem)
{
    StoreFixture f;
    const QByteArray bytes("\xEF\xBB\xBF"
                           "A=1\r\nB=\"x\"\n");
    writeFile(f.file, bytes);
    const auto loaded = f.store.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->hash, EnvStore::contentHash(bytes));
    EXPECT_EQ(loaded->document.renderData(), bytes);
}

TEST(EnvStore, LoadRefusesBytesThatAreNotUTF8)
{
    StoreFixture f;
    writeFile(f.file, QByteArray("A=\xFF\n"));
    const auto loaded = f.store.load();
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), EnvLoadError(EnvEditError::notUTF8()));
    EXPECT_EQ(loaded.error().description(), EnvEditError::notUTF8().description());
}

TEST(EnvStore, LoadReportsAFileThatCannotBeRead)
{
    StoreFixture f;
    QDir().mkpath(f.file);
    const auto loaded = f.store.load();
    ASSERT_FALSE(loaded.has_value());
    const auto* error = std::get_if<EnvStoreError>(&loaded.error().error());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->kind(), EnvStoreError::Kind::readFailed);
    EXPECT_TRUE(
        loaded.error().description().startsWith(QStringLiteral("Impossibile leggere il file: ")));
    EXPECT_GT(error->reason().size(), 0);
}

TEST(EnvStore, RefusesToOverwriteAChangeMadeByAnotherProgram)
{
    StoreFixture f;
    writeFile(f.file, "A=1\n");
    const auto loaded = f.store.load();
    ASSERT_TRUE(loaded.has_value());
    writeFile(f.file, "A=2\n");

    const auto refused = f.store.write(documentOf("A=3\n"), loaded->hash, false);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), EnvStoreError::conflict());
    EXPECT_EQ(refused.error().description(),
              QStringLiteral("Il file è stato modificato da un altro programma dopo l'apertura."));
    EXPECT_EQ(readFile(f.file), QByteArray("A=2\n"));
    EXPECT_TRUE(f.store.backups().isEmpty());

    const auto forced = f.store.write(documentOf("A=3\n"), loaded->hash, true);
    ASSERT_TRUE(forced.has_value());
    EXPECT_EQ(readFile(f.file), QByteArray("A=3\n"));
    ASSERT_EQ(f.store.backups().size(), 1);
    EXPECT_EQ(readFile(f.store.backups().first()), QByteArray("A=2\n"));
}

TEST(EnvStore, ComparesBytesNotTimes)
{
    StoreFixture f;
    writeFile(f.file, "A=1\n");
    const auto loaded = f.store.load();
    ASSERT_TRUE(loaded.has_value());
    writeFile(f.file, "A=1\n"); // rewritten by someone else, same bytes
    const auto written = f.store.write(documentOf("A=2\n"), loaded->hash, false);
    ASSERT_TRUE(written.has_value());
    // The next save is based on the hash the write returned.
    writeFile(f.file, "A=2\n");
    EXPECT_TRUE(f.store.write(documentOf("A=3\n"), written->hash, false).has_value());
    EXPECT_EQ(readFile(f.file), QByteArray("A=3\n"));
}

TEST(EnvStore, AFileCreatedSinceTheLoadIsAConflict)
{
    StoreFixture f;
    const auto loaded = f.store.load();
    ASSERT_TRUE(loaded.has_value());
    writeFile(f.file, "THEIRS=1\n");
    const auto refused = f.store.write(documentOf("MINE=1\n"), loaded->hash, false);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), EnvStoreError::conflict());
    EXPECT_EQ(readFile(f.file), QByteArray("THEIRS=1\n"));

    ASSERT_TRUE(f.store.write(documentOf("MINE=1\n"), loaded->hash, true).has_value());
    EXPECT_EQ(readFile(f.file), QByteArray("MINE=1\n"));
    ASSERT_EQ(f.store.backups().size(), 1);
    EXPECT_EQ(readFile(f.store.backups().first()), QByteArray("THEIRS=1\n"));
}

TEST(EnvStore, AFileDeletedSinceTheLoadIsAConflict)
{
    StoreFixture f;
    writeFile(f.file, "A=1\n");
    const auto loaded = f.store.load();
    ASSERT_TRUE(loaded.has_value());
    QFile::remove(f.file);
    const auto refused = f.store.write(loaded->document, loaded->hash, false);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), EnvStoreError::conflict());
    EXPECT_FALSE(QFileInfo::exists(f.file));

    ASSERT_TRUE(f.store.write(loaded->document, loaded->hash, true).has_value());
    EXPECT_EQ(readFile(f.file), QByteArray("A=1\n"));
    EXPECT_EQ(permissionsOf(f.file), 0600);
}

TEST(EnvStore, KeepsThePermissionBitsOfTheFile)
{
    StoreFixture f;
    for (const int mode : {0644, 0640, 0400, 0755}) {
        writeFile(f.file, "A=1\n");
        ASSERT_EQ(::chmod(QFile::encodeName(f.file).constData(), static_cast<mode_t>(mode)), 0);
        ASSERT_TRUE(
            f.store.write(documentOf("A=2\n"), EnvStore::contentHash("A=1\n"), false).has_value());
        EXPECT_EQ(permissionsOf(f.file), mode);
        EXPECT_EQ(readFile(f.file), QByteArray("A=2\n"));
    }
}

TEST(EnvStore, ASymlinkedFileStaysALink)
{
    StoreFixture f;
    const QString shared = f.environment.root() + QStringLiteral("/shared/real.env");
    writeFile(shared, "A=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(shared, f.file));

    const auto loaded = f.store.load();
    ASSERT_TRUE(loaded.has_value());
    EnvDocument document = loaded->document;
    ASSERT_TRUE(document.setValue(0, QStringLiteral("2")).has_value());
    ASSERT_TRUE(f.store.write(document, loaded->hash, false).has_value());

    EXPECT_TRUE(QFileInfo(f.file).isSymLink());
    EXPECT_EQ(QFileInfo(f.file).symLinkTarget(), shared);
    EXPECT_EQ(readFile(shared), QByteArray("A=2\n"));
    EXPECT_EQ(permissionsOf(shared), 0644);
    EXPECT_EQ(namesIn(QFileInfo(shared).absolutePath()), QStringList{QStringLiteral("real.env")});
    ASSERT_EQ(f.store.backups().size(), 1);
    EXPECT_TRUE(f.store.backups().first().contains(QStringLiteral("/.env.")));
}

} // namespace
