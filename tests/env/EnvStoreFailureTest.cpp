#include "EnvStoreTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

// Tests run as root, so failures are made from the shape of the file system, not from
// permissions.
namespace {

TEST(EnvStoreFailure, ABackupFolderThatCannotBeCreatedStopsTheSaveUntouched)
{
    StoreFixture f;
    writeFile(f.file, "A=1\n");
    writeFile(f.backupFolder, "a file where the folder should be");
    const QStringList before = namesIn(f.folder);

    const auto result = f.store.write(documentOf("A=2\n"), EnvStore::contentHash("A=1\n"), false);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), EnvStoreError::writeFailed(QStringLiteral("Not a directory")));
    EXPECT_EQ(result.error().description(),
              QStringLiteral("Impossibile salvare il file: Not a directory"));
    EXPECT_EQ(readFile(f.file), QByteArray("A=1\n"));
    EXPECT_EQ(namesIn(f.folder), before);
}

TEST(EnvStoreFailure, AHelperFileThatCannotBeCreatedLeavesTheTargetUntouched)
{
    struct Case
    {
        const char* what;
        // A file name long enough for the file itself but too long for the helper's name.
        qsizetype nameLength;
        const char* reason;
        bool backupInFolder; // the reason ends with the backup folder, else the file's folder
        qsizetype backupsLeft;
    };
    const Case cases[] = {
        // The backup's name adds a time stamp.
        {"backup", 236, "impossibile creare la copia di sicurezza in ", true, 0},
        // The backup name still fits; the temporary name, 46 characters longer, does not. The
        // backup was taken before the failing step, as allowed.
        {"temporary file", 215, "impossibile creare un file temporaneo in ", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture f;
        const QString file = f.folder + u'/' + QString(c.nameLength, u'e');
        writeFile(file, "A=1\n");
        const EnvStore store(file, f.backupFolder);
        const QStringList before = namesIn(f.folder);

        const auto result = store.write(documentOf("A=2\n"), EnvStore::contentHash("A=1\n"), false);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().description(),
                  QStringLiteral("Impossibile salvare il file: ") + QString::fromUtf8(c.reason)
                      + (c.backupInFolder ? f.backupFolder : f.folder));
        EXPECT_EQ(readFile(file), QByteArray("A=1\n"));
        EXPECT_EQ(namesIn(f.folder), before);
        EXPECT_EQ(store.backups().size(), c.backupsLeft);
        EXPECT_EQ(namesIn(f.backupFolder).size(), c.backupsLeft);
    }
}

TEST(EnvStoreFailure, ATargetInAMissingFolderCannotBeSaved)
{
    StoreFixture f;
    const QString folder = f.folder + QStringLiteral("/missing");
    const EnvStore store(folder + QStringLiteral("/.env"), f.backupFolder);
    const auto result = store.write(documentOf("A=1\n"), std::nullopt, false);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(
        result.error().description(),
        QStringLiteral("Impossibile salvare il file: impossibile creare un file temporaneo in ")
            + folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(EnvStoreFailure, AFailedRenameRemovesTheTemporaryFile)
{
    StoreFixture f;
    writeFile(f.file + QStringLiteral("/inside"), "keep");
    const QStringList before = namesIn(f.folder);

    const auto result = f.store.replaceAtomically("A=1\n");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(),
              EnvStoreError::writeFailed(QString::fromLocal8Bit(std::strerror(EISDIR))));
    EXPECT_EQ(namesIn(f.folder), before);
    EXPECT_EQ(readFile(f.file + QStringLiteral("/inside")), QByteArray("keep"));
}

// Saves in a child process that is killed at a random moment: the file is always one whole
// version, and the only other thing that may be left is the temporary file.
TEST(EnvStoreFailure, AnInterruptedSaveLeavesTheOldOrTheNewFile)
{
    StoreFixture f;
    const QByteArray versionA = QByteArray("A=") + QByteArray(256 * 1024, 'a') + '\n';
    const QByteArray versionB = QByteArray("B=") + QByteArray(256 * 1024, 'b') + '\n';
    const EnvDocument documentA = EnvDocument::parseData(versionA).value();
    const EnvDocument documentB = EnvDocument::parseData(versionB).value();
    const QRegularExpression temporary(QStringLiteral(
        "\\A\\.\\.env\\.brevant-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\z"));
    std::mt19937 random(42);
    writeFile(f.file, versionA);

    int leftovers = 0;
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                const auto written =
                    f.store.write(i % 2 ? documentA : documentB, std::nullopt, true);
                if (!written)
                    ::_exit(1);
            }
        }
        ::usleep(std::uniform_int_distribution<unsigned>(1000, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed on its own";

        const QByteArray bytes = readFile(f.file);
        ASSERT_TRUE(bytes == versionA || bytes == versionB) << "round " << round;
        for (const QString& name : namesIn(f.folder)) {
            if (name == QStringLiteral(".env"))
                continue;
            ASSERT_TRUE(temporary.match(name).hasMatch()) << name.toStdString();
            ++leftovers;
            QFile::remove(f.folder + u'/' + name);
        }
    }
    RecordProperty("leftoverTemporaryFiles", leftovers);
}

} // namespace
