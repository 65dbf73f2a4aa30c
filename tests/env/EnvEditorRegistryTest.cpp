#include "EnvEditorTestSupport.h"

#include <QSignalSpy>

namespace {

TEST(EnvEditorRegistry, OneSessionPerFileWhoeverAsks)
{
    EditorFixture f;
    EnvEditorModel* first = f.open("A=1\n");
    first->setValue(QStringLiteral("2"), 0);

    EXPECT_EQ(f.registry.model(QStringLiteral("a1"), f.file()), first);
    // Another app naming the same file, spelled differently, gets the same session, edits
    // included; the first requester's id names the backup folder.
    const EditableEnvFile sameFile{QStringLiteral("./.env"), f.folder + QStringLiteral("/./.env"), true};
    EnvEditorModel* second = f.registry.model(QStringLiteral("a2"), sameFile);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->appID(), QStringLiteral("a1"));
    EXPECT_TRUE(second->hasEdit(0));

    EXPECT_NE(f.open("B=1\n", QStringLiteral(".env.local")), first);
    EXPECT_EQ(f.registry.existingModel(f.path()), first);
    EXPECT_EQ(f.registry.existingModel(f.path(QStringLiteral(".env.other"))), nullptr);
}

TEST(EnvEditorRegistry, UnsavedModelsOfOneAppOrAllSortedByFileName)
{
    EditorFixture f;
    EnvEditorModel* local = f.open("A=1\n", QStringLiteral(".env.local"));
    EnvEditorModel* plain = f.open("A=1\n", QStringLiteral(".env"));
    EnvEditorModel* clean = f.open("A=1\n", QStringLiteral(".env.clean"));
    EnvEditorModel* other = f.open("A=1\n", QStringLiteral(".env.b"), QStringLiteral("a2"));
    local->markDeleted(0);
    plain->setValue(QStringLiteral("2"), 0);
    ASSERT_TRUE(other->addVariable(QStringLiteral("B"), QStringLiteral("2")).has_value());
    EXPECT_FALSE(clean->hasUnsavedChanges());

    EXPECT_EQ(f.registry.unsavedModels(QStringLiteral("a1")), (QList<EnvEditorModel*>{plain, local}));
    EXPECT_EQ(f.registry.unsavedModels(QStringLiteral("a2")), QList<EnvEditorModel*>{other});
    EXPECT_EQ(f.registry.unsavedModels(QStringLiteral("a3")), QList<EnvEditorModel*>{});
    EXPECT_EQ(f.registry.unsavedModels(), (QList<EnvEditorModel*>{plain, other, local}));
}

TEST(EnvEditorRegistry, RevisionCountsSavesAndReportedWrites)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\n");
    QSignalSpy revisions(&f.registry, &EnvEditorRegistry::revisionChanged);
    EXPECT_EQ(f.registry.revision(), 0);

    model->setValue(QStringLiteral("2"), 0);
    ASSERT_TRUE(model->save(false).has_value());
    EXPECT_EQ(f.registry.revision(), 1);

    model->setValue(QStringLiteral("x\ny"), 0);
    EXPECT_FALSE(model->save(false).has_value()); // a failed save is no revision
    EXPECT_EQ(f.registry.revision(), 1);

    f.registry.noteExternalWrite(f.path(QStringLiteral(".env.without.session")));
    EXPECT_EQ(f.registry.revision(), 2);
    ASSERT_EQ(revisions.count(), 2);
    EXPECT_EQ(revisions.at(1).at(0).toLongLong(), 2);
}

TEST(EnvEditorRegistry, AReportedWriteReloadsACleanSessionAtOnce)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\n");
    QFile file(f.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write("A=agent\n"), 8);
    file.close();

    f.registry.noteExternalWrite(f.path()); // no event loop turn in between
    EXPECT_EQ(model->displayValue(0), QStringLiteral("agent"));
    EXPECT_EQ(model->hash(), EnvStore::contentHash("A=agent\n"));
    EXPECT_FALSE(model->changedOnDisk());
    EXPECT_EQ(f.registry.revision(), 1);
}

TEST(EnvEditorRegistry, AReportedWriteFlagsADirtySessionAtOnce)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\nB=2\n");
    model->setValue(QStringLiteral("mine"), 1);
    writeFromShell(f.path(), "A=agent\nB=2\n");

    f.registry.noteExternalWrite(f.path());
    EXPECT_TRUE(model->changedOnDisk());
    EXPECT_EQ(model->displayValue(0), QStringLiteral("1"));
    EXPECT_EQ(model->displayValue(1), QStringLiteral("mine"));
    EXPECT_EQ(f.registry.revision(), 1);
    EXPECT_EQ(model->save(false).error(), EnvSaveError(EnvStoreError::conflict()));
}

TEST(EnvEditorRegistry, AReportedWriteWithTheSameBytesChangesNothing)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\n");
    model->setValue(QStringLiteral("2"), 0);
    QSignalSpy changed(model, &EnvEditorModel::changed);
    f.registry.noteExternalWrite(f.path());
    EXPECT_FALSE(model->changedOnDisk());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(f.registry.revision(), 1);
}

} // namespace
