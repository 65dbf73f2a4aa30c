/*
 * Tests how the .env editor reacts when another program changes its file. A clean editor reloads
 * by itself, unsaved edits bring up a conflict banner whose button reloads, and saving over the
 * outside change first asks a three-button question. Each answer is then checked for the bytes on
 * disk, whether edits remain, the banner and the backups. Files are written through
 * EditorViewFixture's write and writeFromOutside, and questions are recorded and answered through
 * its prompter.
 */
#include "EnvEditorViewFixture.h"

#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/envedit/EnvConflictBanner.h"
#include "ui/envedit/EnvEditorToolRow.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableModel.h"

#include <QSignalSpy>

namespace {

// An empty subclass, so that TEST_F gets a suite name over EditorViewFixture.
class EnvEditorConflictTest : public EditorViewFixture
{
};

TEST_F(EnvEditorConflictTest, AnotherProgramsChangeReachesACleanEditorByItself)
{
    write("A=1\n");
    EnvEditorView& editor = open();
    writeFromOutside("A=2\nB=3\n");
    // The outside change is picked up later, so the test waits for the second row to appear.
    ASSERT_TRUE(waitUntil([&] { return editor.table().model().rowCount() == 2; }, deadlineMs));
    EXPECT_EQ(editor.table().model().value(0), QStringLiteral("2"));
    EXPECT_FALSE(editor.conflictBanner().isVisible());
    // With nothing unsaved, the reload happens without asking.
    EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(EnvEditorConflictTest, AChangeBehindUnsavedEditsShowsTheBannerWhoseButtonReloads)
{
    write("A=1\n");
    EnvEditorView& editor = open();
    typeValue(0, QStringLiteral("mine"));
    writeFromOutside("A=theirs\n");

    // The session marks the file as changed on disk but keeps the user's value.
    ASSERT_TRUE(editor.session()->changedOnDisk());
    EXPECT_TRUE(editor.conflictBanner().isVisible());
    EXPECT_EQ(editor.conflictBanner().notice().text(),
              QStringLiteral("Il file è cambiato sul disco mentre lo modificavi."));
    EXPECT_EQ(editor.conflictBanner().reloadButton().text(),
              QStringLiteral("Ricarica e scarta le modifiche"));
    // The user's edit is still there until they choose.
    EXPECT_EQ(editor.table().model().value(0), QStringLiteral("mine"));

    // Reloading from the banner discards the edit, hides the banner and asks nothing.
    click(editor.conflictBanner().reloadButton());
    EXPECT_FALSE(editor.conflictBanner().isVisible());
    EXPECT_FALSE(editor.session()->hasUnsavedChanges());
    EXPECT_EQ(editor.table().model().value(0), QStringLiteral("theirs"));
    EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(EnvEditorConflictTest, SavingOverAnotherProgramsChangeAsksFirst)
{
    // button is the index answered; onDisk is the file's bytes afterwards; changesKept says
    // whether edits and banner remain; backups is the expected number of backups and of saved
    // signals.
    struct Case
    {
        const char* name;
        qsizetype button;
        QByteArray onDisk;
        bool changesKept;
        int backups;
    };
    // Reload keeps the other program's version, overwrite writes mine and backs up theirs, and
    // cancel leaves the file alone and keeps the edits.
    const Case cases[] = {
        {"Ricarica", 0, "A=theirs\n", false, 0},
        {"Sovrascrivi", 1, "A=mine\n", false, 1},
        {"Annulla", 2, "A=theirs\n", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file, such as .env.ricarica, so cases share no file or backups.
        const QString name = QStringLiteral(".env.") + QString::fromLatin1(c.name).toLower();
        write("A=1\n", name);
        EnvEditorView& editor = open(app({name}));
        typeValue(0, QStringLiteral("mine"));
        writeFromOutside("A=theirs\n", name);
        QSignalSpy saved(&editor, &EnvEditorView::saved);

        click(editor.toolRow().saveButton());

        // The conflict stays on show while the question waits for its answer.
        ASSERT_TRUE(editor.showsConflict());
        const Prompt& question = prompter.asked().last();
        EXPECT_EQ(question.message, QStringLiteral("Il file è cambiato sul disco"));
        EXPECT_EQ(question.informativeText,
                  QStringLiteral("Un altro programma ha modificato ") + name
                      + QStringLiteral(" dopo l'apertura. Ricarica per vedere la versione sul "
                                       "disco (le tue modifiche andranno perse) oppure "
                                       "sovrascrivila con le tue."));
        EXPECT_EQ(question.buttons,
                  QStringList({QStringLiteral("Ricarica"), QStringLiteral("Sovrascrivi"),
                               QStringLiteral("Annulla")}));
        // Reload is the destructive button, because it throws away the user's edits.
        EXPECT_EQ(question.destructiveButton, 0);
        // Return loses nothing.
        EXPECT_EQ(question.defaultButton, 2);
        EXPECT_EQ(question.window.data(), view);
        // Nothing is written before the answer.
        EXPECT_EQ(read(name), QByteArray("A=theirs\n"));

        prompter.answer(0, c.button);

        EXPECT_FALSE(editor.showsConflict());
        EXPECT_EQ(read(name), c.onDisk);
        EXPECT_EQ(editor.session()->hasUnsavedChanges(), c.changesKept);
        EXPECT_EQ(editor.conflictBanner().isVisible(), c.changesKept);
        // Only the overwrite emits saved, once, matching its single backup.
        EXPECT_EQ(saved.count(), c.backups);
        const QStringList backups = editor.session()->store().backups();
        ASSERT_EQ(backups.size(), c.backups);
        // Overwriting still keeps the other program's version.
        if (c.backups == 1) {
            EXPECT_EQ(readFile(backups.first()), QByteArray("A=theirs\n"));
        }
    }
}

} // namespace
