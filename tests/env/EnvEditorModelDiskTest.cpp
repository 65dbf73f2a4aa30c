#include "EnvEditorTestSupport.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

TEST(EnvEditorModel, OpensTheFileAsItIsOnDisk)
{
    EditorFixture f;
    const QByteArray bytes("\xEF\xBB\xBF"
                           "A=1\r\n# c\nB='x' # t");
    EnvEditorModel* model = f.open(bytes);
    EXPECT_TRUE(model->exists());
    EXPECT_EQ(model->document().renderData(), bytes);
    EXPECT_EQ(model->hash(), EnvStore::contentHash(bytes));
    EXPECT_EQ(model->loadError(), std::nullopt);
    EXPECT_FALSE(model->changedOnDisk());
    EXPECT_TRUE(model->isWatching());
    EXPECT_EQ(model->store().filePath(), f.path());
    EXPECT_EQ(model->store().backupDirectory(), f.backupRoot + QStringLiteral("/a1"));
}

TEST(EnvEditorModel, AMissingFileIsCreatedByTheFirstSave)
{
    EditorFixture f;
    EnvEditorModel* model =
        f.registry.model(QStringLiteral("a1"), f.file(QStringLiteral(".env.local")));
    EXPECT_FALSE(model->exists());
    EXPECT_EQ(model->hash(), std::nullopt);
    EXPECT_TRUE(model->document().lines().isEmpty());

    ASSERT_TRUE(model->addVariable(QStringLiteral("PORT"), QStringLiteral("3000")).has_value());
    const auto saved = model->save(false);
    ASSERT_TRUE(saved.has_value()) << saved.error().description().toStdString();
    EXPECT_EQ(readFile(f.path(QStringLiteral(".env.local"))), QByteArray("PORT=3000\n"));
    EXPECT_TRUE(model->exists());
    EXPECT_TRUE(model->store().backups().isEmpty());
}

TEST(EnvEditorModel, BytesThatAreNotUTF8BecomeALoadErrorThatAGoodReadClears)
{
    EditorFixture f;
    const QByteArray good("A=1\n");
    EnvEditorModel* model = f.open(good);
    model->setValue(QStringLiteral("2"), 0);

    writeFile(f.path(), QByteArray("A=\xFF\n"));
    model->reload();
    EXPECT_EQ(
        model->loadError(),
        QStringLiteral("Il file non è in UTF-8: per non danneggiarlo, aprilo con un editor di "
                       "testo."));
    // What was known stays; what was pending goes.
    EXPECT_EQ(model->document().renderData(), good);
    EXPECT_EQ(model->hash(), EnvStore::contentHash(good));
    EXPECT_TRUE(model->exists());
    EXPECT_FALSE(model->hasUnsavedChanges());

    // A clean session follows the file by itself.
    f.settleAfterChange(QStringLiteral(".env"), [&] { writeFromShell(f.path(), "A=3\n"); });
    ASSERT_TRUE(waitUntil([&] { return !model->loadError().has_value(); }, deadlineMs));
    EXPECT_EQ(model->displayValue(0), QStringLiteral("3"));
}

TEST(EnvEditorModel, AFileThatCannotBeReadBecomesALoadError)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\n");
    ASSERT_TRUE(QFile::remove(f.path()));
    ASSERT_TRUE(QDir().mkdir(f.path())); // a folder where the file was: opening it fails
    model->reload();
    ASSERT_TRUE(model->loadError().has_value());
    EXPECT_TRUE(model->loadError()->startsWith(QStringLiteral("Impossibile leggere il file: ")))
        << model->loadError()->toStdString();
    EXPECT_EQ(model->displayValue(0), QStringLiteral("1"));
}

TEST(EnvEditorModel, AFIFONamedDotEnvBecomesALoadErrorWithoutWaitingForAWriter)
{
    EditorFixture f;
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.path()).constData(), 0600), 0);
    EnvEditorModel* model = f.registry.model(QStringLiteral("a1"), f.file());
    EXPECT_EQ(model->loadError(),
              QStringLiteral("Impossibile leggere il file: non è un file normale"));
    EXPECT_TRUE(model->document().lines().isEmpty());
}

TEST(EnvEditorModel, AnotherProgramsChangeReachesACleanSessionAfterTheWatchersDelay)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\n");
    QSignalSpy document(model, &EnvEditorModel::documentChanged);
    writeFromShell(f.path(), "A=2\nB=3\n");
    ASSERT_TRUE(
        waitUntil([&] { return model->displayValue(0) == QStringLiteral("2"); }, deadlineMs));
    EXPECT_EQ(model->document().renderData(), QByteArray("A=2\nB=3\n"));
    EXPECT_EQ(model->hash(), EnvStore::contentHash("A=2\nB=3\n"));
    EXPECT_FALSE(model->changedOnDisk());
    EXPECT_GE(document.count(), 1);
}

TEST(EnvEditorModel, AFileDeletedByAnotherProgramLeavesACleanSessionEmpty)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\n");
    ASSERT_TRUE(QFile::remove(f.path()));
    ASSERT_TRUE(waitUntil([&] { return !model->exists(); }, deadlineMs));
    EXPECT_EQ(model->hash(), std::nullopt);
    EXPECT_TRUE(model->document().lines().isEmpty());
}

TEST(EnvEditorModel, AChangeWhileDirtyIsFlaggedAndOnlyAForcedSaveOverwritesIt)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\nB=2\n");
    model->setValue(QStringLiteral("mine"), 0);
    const QByteArray theirs("A=theirs\nB=2\n");

    writeFromShell(f.path(), theirs);
    ASSERT_TRUE(waitUntil([&] { return model->changedOnDisk(); }, deadlineMs));
    EXPECT_EQ(model->displayValue(0), QStringLiteral("mine"));
    EXPECT_TRUE(model->hasEdit(0));
    EXPECT_EQ(model->document().renderData(), QByteArray("A=1\nB=2\n"));

    const auto plain = model->save(false);
    ASSERT_FALSE(plain.has_value());
    EXPECT_EQ(plain.error(), EnvSaveError(EnvStoreError::conflict()));
    EXPECT_EQ(plain.error().description(),
              QStringLiteral("Il file è stato modificato da un altro programma dopo l'apertura."));
    EXPECT_EQ(readFile(f.path()), theirs);
    EXPECT_TRUE(model->changedOnDisk());
    EXPECT_TRUE(model->hasEdit(0));
    EXPECT_TRUE(model->store().backups().isEmpty());

    const auto forced = model->save(true);
    ASSERT_TRUE(forced.has_value()) << forced.error().description().toStdString();
    EXPECT_EQ(readFile(f.path()), QByteArray("A=mine\nB=2\n"));
    const QStringList backups = model->store().backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readFile(backups.first()), theirs);
    EXPECT_FALSE(model->changedOnDisk());
    EXPECT_FALSE(model->hasUnsavedChanges());
}

TEST(EnvEditorModel, ReloadWhileFlaggedTakesTheOtherVersionAndDropsTheEdits)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\n");
    model->markDeleted(0);
    writeFromShell(f.path(), "A=theirs\n");
    ASSERT_TRUE(waitUntil([&] { return model->changedOnDisk(); }, deadlineMs));
    model->reload();
    EXPECT_FALSE(model->changedOnDisk());
    EXPECT_FALSE(model->hasUnsavedChanges());
    EXPECT_EQ(model->displayValue(0), QStringLiteral("theirs"));
}

TEST(EnvEditorModel, TheSessionsOwnSaveIsNeitherFlaggedNorReloaded)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\nB=2\n");
    QSignalSpy document(model, &EnvEditorModel::documentChanged);
    QSignalSpy saved(model, &EnvEditorModel::saved);

    // Clean after the save: a reload would bring back lines as read from the file.
    model->setValue(QStringLiteral("10"), 0);
    f.settleAfterChange(QStringLiteral(".env"),
                        [&] { ASSERT_TRUE(model->save(false).has_value()); });
    EXPECT_EQ(document.count(), 1);
    const auto& entry = std::get<EnvEntry>(model->document().lines().first().content);
    EXPECT_EQ(entry.originalText(), std::nullopt);

    // Dirty again before the watcher reports the save: no conflict is seen.
    model->setValue(QStringLiteral("11"), 0);
    f.settleAfterChange(QStringLiteral(".env"), [&] {
        ASSERT_TRUE(model->save(false).has_value());
        model->setValue(QStringLiteral("20"), 1);
    });
    EXPECT_EQ(saved.count(), 2);
    EXPECT_FALSE(model->changedOnDisk());
    EXPECT_EQ(model->displayValue(1), QStringLiteral("20"));
    EXPECT_TRUE(model->save(false).has_value());
    EXPECT_EQ(readFile(f.path()), QByteArray("A=11\nB=20\n"));
}

TEST(EnvEditorModel, NothingReachesASessionThatIsGone)
{
    EditorFixture f;
    writeFile(f.path(), "A=1\n");
    auto model = std::make_unique<EnvEditorModel>(QStringLiteral("a1"), f.file(), f.backupRoot);
    model->reload();
    model->startWatching();
    writeFromShell(f.path(), "A=2\n");
    model.reset(); // while the report may be on its way
    f.settleAfterChange(QStringLiteral(".env"), [&] { writeFromShell(f.path(), "A=3\n"); });
    SUCCEED();
}

} // namespace
