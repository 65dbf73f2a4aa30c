/*
 * Drives the editor view's file picker to check what switching from .env to .env.local does. An
 * unchanged session switches at once, while unsaved edits raise a held question whose answer
 * decides whether the edit is written, dropped or kept with the old file still shown. The
 * fixture's prompter holds every question until the test answers it by index or button text, so
 * the view's pending state can be read between the pick and the answer. Further cases cover a save
 * that meets an outside change, a view destroyed while its question waits, and reveal state after
 * switching.
 */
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
    // Runs after the fixture constructor has made the project folder; both files exist before
    // open(), so the picker lists two entries.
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
        // ASSERT inside a void helper only returns from pickLocal; the calling test carries on, so
        // a missing entry also shows up as later failures.
        ASSERT_GE(index, 0);
        // What a choice in the open list reports.
        picker.setCurrentIndex(index);
        // setCurrentIndex does not emit activated in Qt, so the signal is raised by hand to reach
        // the view's handler for a user choice.
        Q_EMIT picker.activated(index);
    }
};

// With no edits there is nothing to ask: the session and the model move to .env.local in the same
// call.
TEST_F(EnvEditorSwitchTest, WithoutChangesTheOtherFileIsShownAtOnce)
{
    EnvEditorView& editor = open();
    pickLocal();
    EXPECT_TRUE(prompter.asked().isEmpty());
    EXPECT_EQ(editor.session()->file().url, path(QStringLiteral(".env.local")));
    EXPECT_EQ(editor.table().model().key(0), QStringLiteral("SECRET_KEY"));

    // Choosing the file already shown does nothing.
    pickLocal();
    EXPECT_TRUE(prompter.asked().isEmpty());
    EXPECT_EQ(editor.session()->file().url, path(QStringLiteral(".env.local")));
}

TEST_F(EnvEditorSwitchTest, UnsavedChangesAreAskedAboutBeforeTheSwitch)
{
    // One row per answer: the reply given, the file shown afterwards, the bytes expected in .env,
    // and whether the .env session still holds the edit.
    struct Case
    {
        ScriptedPrompter::Reply button;
        const char* fileShown;
        QByteArray onDisk;
        bool changesKept;
    };
    // Index 0 writes A=2 and moves on, index 1 drops the edit and moves on, while index 2 and a
    // dismissal stay on .env with the edit intact.
    const Case cases[] = {
        {qsizetype(0), ".env.local", "A=2\n", false}, // Salva
        {qsizetype(1), ".env.local", "A=1\n", false}, // Non salvare
        {qsizetype(2), ".env", "A=1\n", true},        // Annulla
        {ScriptedPrompter::Dismissal{}, ".env", "A=1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.index());
        // Each round starts from A=1 again, since the first case left A=2 on disk.
        write("A=1\n");
        EnvEditorView& editor = open();
        // The registry hands back the same .env session each round; reload makes it read the A=1
        // just written, since after the first round it still held the saved A=2.
        editor.session()->reload();
        typeValue(0, QStringLiteral("2"));
        // Counted first, so the check below holds whatever earlier rounds left in the prompter's
        // log.
        const qsizetype asked = prompter.asked().size();

        pickLocal();

        ASSERT_EQ(prompter.asked().size(), asked + 1);
        const Prompt& question = prompter.asked().last();
        EXPECT_EQ(question.message, QStringLiteral("Salvare le modifiche a .env?"));
        EXPECT_EQ(question.informativeText,
                  QStringLiteral("Le modifiche non salvate andranno perse se scegli di non "
                                 "salvarle."));
        EXPECT_EQ(question.buttons,
                  QStringList({QStringLiteral("Salva"), QStringLiteral("Non salvare"),
                               QStringLiteral("Annulla")}));
        EXPECT_EQ(question.defaultButton, 0);
        EXPECT_EQ(question.destructiveButton, 1);
        EXPECT_EQ(question.window.data(), view);
        // Nothing moves until the answer.
        EXPECT_EQ(editor.pendingFilePath(), path(QStringLiteral(".env.local")));
        EXPECT_EQ(editor.session()->file().url, path());
        EXPECT_EQ(editor.toolRow().picker().currentText(), QStringLiteral(".env"));

        // Answers the first question still held, which is the one just asked.
        prompter.answer(0, c.button);

        EXPECT_EQ(editor.pendingFilePath(), std::nullopt);
        EXPECT_EQ(editor.session()->file().name, QString::fromLatin1(c.fileShown));
        EXPECT_EQ(editor.toolRow().picker().currentText(), QString::fromLatin1(c.fileShown));
        EXPECT_EQ(read(), c.onDisk);
        // Looked up in the registry because the view may now show .env.local instead.
        EXPECT_EQ(registry.existingModel(path())->hasUnsavedChanges(), c.changesKept);
        // Clears what the cancel cases kept, so the next round starts from an unchanged session.
        registry.existingModel(path())->discardChanges();
    }
}

// A save into a file changed on disk does not overwrite it: the switch is dropped, .env stays
// shown, and a second question about the conflict is raised.
TEST_F(EnvEditorSwitchTest, SavingBeforeTheSwitchIntoAConflictKeepsTheFileAndAsksAboutIt)
{
    EnvEditorView& editor = open();
    typeValue(0, QStringLiteral("2"));
    // writeFromOutside returns only after the watcher had time to react, so changedOnDisk is
    // already true here.
    writeFromOutside("A=outside\n");
    ASSERT_TRUE(editor.session()->changedOnDisk());

    pickLocal();
    prompter.answer(0, qsizetype(0)); // Salva

    EXPECT_EQ(editor.session()->file().url, path());
    EXPECT_EQ(editor.pendingFilePath(), std::nullopt);
    EXPECT_TRUE(editor.showsConflict());
    ASSERT_EQ(prompter.asked().size(), 2);
    EXPECT_EQ(prompter.asked().last().message, QStringLiteral("Il file è cambiato sul disco"));
    EXPECT_EQ(read(), QByteArray("A=outside\n"));
    // Answered by button text; cancelling the conflict closes the banner but leaves the edit
    // unsaved.
    prompter.answer(0, QStringLiteral("Annulla"));
    EXPECT_FALSE(editor.showsConflict());
    EXPECT_TRUE(editor.session()->hasUnsavedChanges());
}

// Resetting the window destroys the view while its question is held, and the prompter must then
// report that question as dismissed, not pending.
TEST_F(EnvEditorSwitchTest, AViewThatGoesTakesItsQuestionBack)
{
    open();
    typeValue(0, QStringLiteral("2"));
    pickLocal();
    ASSERT_EQ(prompter.pendingCount(), 1);

    // The layout made the view a child of the window, so deleting the window deletes the view too.
    window.reset();

    EXPECT_EQ(prompter.pendingCount(), 0);
    ASSERT_EQ(prompter.dismissed().size(), 1);
    EXPECT_EQ(prompter.dismissed().first().message, QStringLiteral("Salvare le modifiche a .env?"));
    // Dismissed means kept: nothing was saved or dropped.
    EXPECT_EQ(read(), QByteArray("A=1\n"));
    EXPECT_TRUE(registry.existingModel(path())->hasUnsavedChanges());
}

// Reveal state is checked by row index after a round trip through .env, so it must not survive
// reloading the same file.
TEST_F(EnvEditorSwitchTest, ARevealedSecretIsHiddenAgainAfterSwitchingFiles)
{
    EnvEditorView& editor = open();
    pickLocal();
    const int secret = row(QStringLiteral("SECRET_KEY"));
    clickPart(secret, EnvRowPart::reveal);
    ASSERT_TRUE(editor.table().model().isRevealed(secret));

    // chooseFile switches without the picker; there are no edits, so no question holds it up.
    editor.chooseFile(path());
    editor.chooseFile(path(QStringLiteral(".env.local")));
    EXPECT_FALSE(editor.table().model().isRevealed(secret));
}

} // namespace
