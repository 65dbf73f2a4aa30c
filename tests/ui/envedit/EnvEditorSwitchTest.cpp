#include "EnvEditorViewFixture.h"

#include "ui/envedit/EnvEditorToolRow.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableModel.h"

#include <QComboBox>
#include <QTest>

namespace {

class EnvEditorSwitchTest : public EditorViewFixture
{
protected:
    void SetUp() override
    {
        write("A=1\n");
        write("SECRET_KEY=hidden\n", QStringLiteral(".env.local"));
    }

    // Picks the other file in the picker, as the user does.
    void pickLocal()
    {
        QComboBox& picker = view->toolRow().picker();
        const int index = picker.findText(QStringLiteral(".env.local"));
        ASSERT_GE(index, 0);
        // What a choice in the open list reports.
        picker.setCurrentIndex(index);
        Q_EMIT picker.activated(index);
    }
};

TEST_F(EnvEditorSwitchTest, WithoutChangesTheOtherFileIsShownAtOnce)
{
    EnvEditorView& editor = open();
    pickLocal();
    EXPECT_TRUE(asker.questions().isEmpty());
    EXPECT_EQ(editor.session()->file().url, path(QStringLiteral(".env.local")));
    EXPECT_EQ(editor.table().model().key(0), QStringLiteral("SECRET_KEY"));

    // Choosing the file already shown does nothing.
    pickLocal();
    EXPECT_TRUE(asker.questions().isEmpty());
    EXPECT_EQ(editor.session()->file().url, path(QStringLiteral(".env.local")));
}

TEST_F(EnvEditorSwitchTest, UnsavedChangesAreAskedAboutBeforeTheSwitch)
{
    struct Case
    {
        int button;
        const char* fileShown;
        QByteArray onDisk;
        bool changesKept;
    };
    const Case cases[] = {
        {0, ".env.local", "A=2\n", false}, // Salva
        {1, ".env.local", "A=1\n", false}, // Non salvare
        {2, ".env", "A=1\n", true},        // Annulla
        {QuestionAsker::noAnswer, ".env", "A=1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        write("A=1\n");
        EnvEditorView& editor = open();
        editor.session()->reload();
        typeValue(0, QStringLiteral("2"));
        const qsizetype asked = asker.questions().size();

        pickLocal();

        ASSERT_EQ(asker.questions().size(), asked + 1);
        const Question& question = asker.questions().last();
        EXPECT_EQ(question.message, QStringLiteral("Salvare le modifiche a .env?"));
        EXPECT_EQ(question.informativeText,
                  QStringLiteral("Le modifiche non salvate andranno perse se scegli di non "
                                 "salvarle."));
        ASSERT_EQ(question.buttons.size(), 3);
        EXPECT_EQ(question.buttons[0].title, QStringLiteral("Salva"));
        EXPECT_EQ(question.buttons[1].title, QStringLiteral("Non salvare"));
        EXPECT_EQ(question.buttons[1].role, Question::Button::Role::destructive);
        EXPECT_EQ(question.buttons[2].title, QStringLiteral("Annulla"));
        EXPECT_EQ(question.buttons[2].role, Question::Button::Role::cancel);
        // Nothing moves until the answer.
        EXPECT_EQ(editor.pendingFilePath(), path(QStringLiteral(".env.local")));
        EXPECT_EQ(editor.session()->file().url, path());
        EXPECT_EQ(editor.toolRow().picker().currentText(), QStringLiteral(".env"));

        asker.answer(c.button);

        EXPECT_EQ(editor.pendingFilePath(), std::nullopt);
        EXPECT_EQ(editor.session()->file().name, QString::fromLatin1(c.fileShown));
        EXPECT_EQ(editor.toolRow().picker().currentText(), QString::fromLatin1(c.fileShown));
        EXPECT_EQ(read(), c.onDisk);
        EXPECT_EQ(registry.existingModel(path())->hasUnsavedChanges(), c.changesKept);
        registry.existingModel(path())->discardChanges();
    }
}

TEST_F(EnvEditorSwitchTest, SavingBeforeTheSwitchIntoAConflictKeepsTheFileAndAsksAboutIt)
{
    EnvEditorView& editor = open();
    typeValue(0, QStringLiteral("2"));
    writeFromOutside("A=outside\n");
    ASSERT_TRUE(editor.session()->changedOnDisk());

    pickLocal();
    asker.answer(0); // Salva

    EXPECT_EQ(editor.session()->file().url, path());
    EXPECT_EQ(editor.pendingFilePath(), std::nullopt);
    EXPECT_TRUE(editor.showsConflict());
    ASSERT_EQ(asker.questions().size(), 2);
    EXPECT_EQ(asker.questions().last().message, QStringLiteral("Il file è cambiato sul disco"));
    EXPECT_EQ(read(), QByteArray("A=outside\n"));
    asker.answer(2);
    EXPECT_FALSE(editor.showsConflict());
    EXPECT_TRUE(editor.session()->hasUnsavedChanges());
}

TEST_F(EnvEditorSwitchTest, ARevealedSecretIsHiddenAgainAfterSwitchingFiles)
{
    EnvEditorView& editor = open();
    pickLocal();
    const int secret = row(QStringLiteral("SECRET_KEY"));
    clickPart(secret, EnvRowPart::reveal);
    ASSERT_TRUE(editor.table().model().isRevealed(secret));

    editor.chooseFile(path());
    editor.chooseFile(path(QStringLiteral(".env.local")));
    EXPECT_FALSE(editor.table().model().isRevealed(secret));
}

} // namespace
