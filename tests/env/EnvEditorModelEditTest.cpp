#include "EnvEditorTestSupport.h"

#include <QFileInfo>
#include <QSignalSpy>

namespace {

TEST(EnvEditorModel, TypingThePreviousValueBackLeavesNoPendingEdit)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("# db\nHOST=localhost\nPORT=3000\n");
    const qsizetype port = indexOf(*model, "PORT");

    model->setValue(QStringLiteral("4000"), port);
    EXPECT_TRUE(model->hasEdit(port));
    EXPECT_TRUE(model->hasUnsavedChanges());
    EXPECT_EQ(model->displayValue(port), QStringLiteral("4000"));

    model->setValue(QStringLiteral("3000"), port);
    EXPECT_FALSE(model->hasEdit(port));
    EXPECT_FALSE(model->hasUnsavedChanges());
    EXPECT_EQ(model->displayValue(port), QStringLiteral("3000"));
}

TEST(EnvEditorModel, DisplayValueByKindOfLine)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("# c\n\nA=\"x\\ty\"\nKEY=\"one\ntwo\"\n???\n");
    EXPECT_EQ(model->displayValue(0), std::nullopt);               // comment
    EXPECT_EQ(model->displayValue(1), std::nullopt);               // blank
    EXPECT_EQ(model->displayValue(2), QStringLiteral("x\ty"));     // decoded entry
    EXPECT_EQ(model->displayValue(3), QStringLiteral("one\ntwo")); // multiline
    EXPECT_EQ(model->displayValue(4), std::nullopt);               // unparsed
    EXPECT_EQ(model->displayValue(5), std::nullopt);               // beyond the last line
}

TEST(EnvEditorModel, MarkingAndEditingALineSavesTheDeletionOnly)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\nB=2\nC=3\n");
    const qsizetype b = indexOf(*model, "B");
    // An edit that could not be saved: ignored, not applied, while the line is marked.
    model->setValue(QStringLiteral("two\nlines"), b);
    model->markDeleted(b);
    EXPECT_TRUE(model->hasEdit(b)); // kept while the mark stands

    ASSERT_TRUE(model->save(false).has_value());
    EXPECT_EQ(readFile(f.path()), QByteArray("A=1\nC=3\n"));
    EXPECT_FALSE(model->hasUnsavedChanges());
}

TEST(EnvEditorModel, UnmarkingRestoresThePendingEdit)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\nB=2\n");
    model->setValue(QStringLiteral("20"), 1);
    model->markDeleted(1);
    model->unmarkDeleted(1);
    ASSERT_TRUE(model->save(false).has_value());
    EXPECT_EQ(readFile(f.path()), QByteArray("A=1\nB=20\n"));
}

TEST(EnvEditorModel, AVariableDeletedAndAddedAgainInOneSaveMovesToTheEnd)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\nB=2\nC=3");
    model->markDeleted(indexOf(*model, "A"));
    ASSERT_TRUE(model->validateNewKey(QStringLiteral("A")).has_value());
    ASSERT_TRUE(model->addVariable(QStringLiteral("A"), QStringLiteral("new value")).has_value());

    ASSERT_TRUE(model->save(false).has_value());
    // The file keeps having no final newline.
    EXPECT_EQ(readFile(f.path()), QByteArray("B=2\nC=3\nA=\"new value\""));
    EXPECT_EQ(model->document().renderData(), readFile(f.path()));
}

TEST(EnvEditorModel, SaveAppliesEditsDeletionsAndAdditionsInOrder)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("export A = 1 # first\nB=2\n# keep\nC=3\nD=4\n");
    model->setValue(QStringLiteral("one"), 0);
    model->setValue(QStringLiteral("four"), indexOf(*model, "D"));
    model->markDeleted(indexOf(*model, "B"));
    model->markDeleted(indexOf(*model, "C"));
    ASSERT_TRUE(model->addVariable(QStringLiteral("E"), QStringLiteral("5")).has_value());
    ASSERT_TRUE(model->addVariable(QStringLiteral("F"), QStringLiteral("6")).has_value());

    ASSERT_TRUE(model->save(false).has_value());
    EXPECT_EQ(readFile(f.path()),
              QByteArray("export A = one # first\n# keep\nD=four\nexport E = 5\nexport F = 6\n"));
    EXPECT_TRUE(model->exists());
    EXPECT_EQ(model->hash(), EnvStore::contentHash(readFile(f.path())));
}

struct KeyCase
{
    const char* name;
    const char* key;
    // Empty: accepted.
    const char* message;
};

class NewKeyValidation : public testing::TestWithParam<KeyCase>
{
};

TEST_P(NewKeyValidation, RefusesInvalidAndTakenNames)
{
    EditorFixture f;
    // TAKEN is defined twice: deleting only its first line still leaves it defined.
    EnvEditorModel* model = f.open("GONE=1\nTAKEN=2\nML=\"a\nb\"\nTAKEN=3\nTWICE=4\n");
    model->markDeleted(indexOf(*model, "GONE"));
    model->markDeleted(indexOf(*model, "TAKEN"));
    ASSERT_TRUE(model->addVariable(QStringLiteral("QUEUED"), QStringLiteral("q")).has_value());

    const KeyCase& c = GetParam();
    const QString key = QString::fromUtf8(c.key);
    const auto validated = model->validateNewKey(key);
    const auto added = model->addVariable(key, QStringLiteral("v"));
    if (QByteArray(c.message).isEmpty()) {
        EXPECT_TRUE(validated.has_value());
        ASSERT_TRUE(added.has_value());
        EXPECT_EQ(model->additions().last().key, key);
        EXPECT_EQ(model->additions().last().id, *added);
    } else {
        ASSERT_FALSE(validated.has_value());
        EXPECT_EQ(validated.error().description(), QString::fromUtf8(c.message));
        ASSERT_FALSE(added.has_value());
        EXPECT_EQ(added.error(), validated.error());
        EXPECT_EQ(model->additions().size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NewKeyValidation,
    testing::Values(
        KeyCase{"Empty", "", "Il nome della variabile è obbligatorio."},
        KeyCase{"LeadingDigit", "9X",
                "Nome di variabile non valido: «9X». Usa lettere, cifre e _, senza iniziare con "
                "una cifra."},
        KeyCase{"Space", "A B",
                "Nome di variabile non valido: «A B». Usa lettere, cifre e _, senza iniziare con "
                "una cifra."},
        KeyCase{"DefinedOnALine", "TWICE", "La variabile TWICE è già definita in questo file."},
        KeyCase{"DefinedByAMultiline", "ML", "La variabile ML è già definita in questo file."},
        KeyCase{"StillDefinedByALaterLine", "TAKEN",
                "La variabile TAKEN è già definita in questo file."},
        KeyCase{"AlreadyQueued", "QUEUED", "La variabile QUEUED è già definita in questo file."},
        KeyCase{"OnlyOnALineMarkedForDeletion", "GONE", ""}, KeyCase{"CaseMatters", "twice", ""},
        KeyCase{"New", "NEW_KEY", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(EnvEditorModel, AddingAValueWithALineBreakIsRefusedBeforeAnythingIsQueued)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\n");
    const auto added = model->addVariable(QStringLiteral("B"), QStringLiteral("x\ny"));
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error(), EnvEditError::multilineValue());
    EXPECT_TRUE(model->additions().isEmpty());
}

TEST(EnvEditorModel, PendingAdditionsCanBeChangedAndRemovedByID)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\n");
    const QUuid b = model->addVariable(QStringLiteral("B"), QStringLiteral("2")).value();
    const QUuid c = model->addVariable(QStringLiteral("C"), QStringLiteral("3")).value();
    EXPECT_NE(b, c);
    model->setAdditionValue(c, QStringLiteral("30"));
    model->removeAddition(b);
    ASSERT_EQ(model->additions().size(), 1);
    EXPECT_EQ(model->additions().first().value, QStringLiteral("30"));
    // The removed name is free again.
    EXPECT_TRUE(model->validateNewKey(QStringLiteral("B")).has_value());

    ASSERT_TRUE(model->save(false).has_value());
    EXPECT_EQ(readFile(f.path()), QByteArray("A=1\nC=30\n"));
}

TEST(EnvEditorModel, DiscardChangesDropsEverythingPending)
{
    EditorFixture f;
    const QByteArray bytes("A=1\nB=2\n");
    EnvEditorModel* model = f.open(bytes);
    model->setValue(QStringLiteral("x"), 0);
    model->markDeleted(1);
    ASSERT_TRUE(model->addVariable(QStringLiteral("C"), QStringLiteral("3")).has_value());
    model->discardChanges();
    EXPECT_FALSE(model->hasUnsavedChanges());
    EXPECT_EQ(model->document().renderData(), bytes);
}

struct FailingSave
{
    const char* name;
    std::function<void(EnvEditorModel&)> change;
    EnvEditError error;
};

class SaveFailure : public testing::TestWithParam<FailingSave>
{
};

TEST_P(SaveFailure, WritesNothingAndKeepsEveryPendingChange)
{
    EditorFixture f;
    const QByteArray bytes("A=1\nB=\"x\ny\"\n# note\nC=3\n");
    EnvEditorModel* model = f.open(bytes);
    // Valid changes around the one that fails.
    model->setValue(QStringLiteral("10"), 0);
    model->markDeleted(indexOf(*model, "C"));
    ASSERT_TRUE(model->addVariable(QStringLiteral("D"), QStringLiteral("4")).has_value());
    GetParam().change(*model);

    const EnvDocument document = model->document();
    const auto hash = model->hash();
    const auto edits = model->edits();
    const auto deletions = model->deletions();
    const auto additions = model->additions();
    QSignalSpy changed(model, &EnvEditorModel::changed);
    QSignalSpy saved(model, &EnvEditorModel::saved);

    const auto result = model->save(false);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), EnvSaveError(GetParam().error));
    EXPECT_EQ(result.error().description(), GetParam().error.description());

    EXPECT_EQ(readFile(f.path()), bytes);
    EXPECT_FALSE(QFileInfo::exists(f.backupRoot));
    EXPECT_EQ(model->document(), document);
    EXPECT_EQ(model->hash(), hash);
    EXPECT_EQ(model->edits(), edits);
    EXPECT_EQ(model->deletions(), deletions);
    EXPECT_EQ(model->additions(), additions);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(saved.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SaveFailure,
    testing::Values(
        FailingSave{"LineBreakInAnEdit",
                    [](EnvEditorModel& m) { m.setValue(QStringLiteral("two\nlines"), 0); },
                    EnvEditError::multilineValue()},
        FailingSave{"LineBreakInAnAddition",
                    [](EnvEditorModel& m) {
                        m.setAdditionValue(m.additions().first().id, QStringLiteral("a\r\nb"));
                    },
                    EnvEditError::multilineValue()},
        FailingSave{"EditOfAMultiline",
                    [](EnvEditorModel& m) { m.setValue(QStringLiteral("flat"), 1); },
                    EnvEditError::notEditable(1)},
        FailingSave{"EditOfAComment", [](EnvEditorModel& m) { m.setValue(QStringLiteral("x"), 2); },
                    EnvEditError::notEditable(2)},
        FailingSave{"DeletionOfAMultiline", [](EnvEditorModel& m) { m.markDeleted(1); },
                    EnvEditError::notEditable(1)},
        FailingSave{"EditBeyondTheLastLine",
                    [](EnvEditorModel& m) { m.setValue(QStringLiteral("x"), 9); },
                    EnvEditError::lineOutOfRange(9)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(EnvEditorModel, SignalsFireOnlyWhenSomethingReallyChanged)
{
    EditorFixture f;
    EnvEditorModel* model = f.open("A=1\nB=2\n");
    QSignalSpy changed(model, &EnvEditorModel::changed);
    QSignalSpy edits(model, &EnvEditorModel::editsChanged);
    QSignalSpy deletions(model, &EnvEditorModel::deletionsChanged);
    QSignalSpy document(model, &EnvEditorModel::documentChanged);

    model->setValue(QStringLiteral("1"), 0); // the value it already has
    model->unmarkDeleted(0);                 // never marked
    model->discardChanges();                 // nothing pending
    model->reload();                         // the same bytes
    EXPECT_EQ(changed.count(), 0);

    model->setValue(QStringLiteral("9"), 0);
    model->setValue(QStringLiteral("9"), 0);
    EXPECT_EQ(edits.count(), 1);
    model->markDeleted(1);
    model->markDeleted(1);
    EXPECT_EQ(deletions.count(), 1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(document.count(), 0);

    model->discardChanges(); // one operation, one changed()
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(edits.count(), 2);
    EXPECT_EQ(deletions.count(), 2);
}

} // namespace
