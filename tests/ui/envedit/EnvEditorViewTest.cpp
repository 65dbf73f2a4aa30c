/*
 * Exercises the editor view against real files in the fixture's folder. Covered here: how a file
 * is split into table rows, the tool row's state for missing, empty and unreadable files, editing,
 * saving with Ctrl+S or the button, discarding, reloading, and a failed save reported through the
 * prompter. The last tests change the app entry and show that the registry keeps sessions after
 * the view is gone. Checks read the widgets and model the view exposes, and the bytes on disk.
 */
#include "EnvEditorViewFixture.h"

#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/envedit/CapsuleLabel.h"
#include "ui/envedit/EnvConflictBanner.h"
#include "ui/envedit/EnvEditorToolRow.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableModel.h"
#include "ui/envedit/EnvTableView.h"
#include "ui/envedit/NewVariableRow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

using RowKind = EnvTableModel::RowKind;

class EnvEditorViewTest : public EditorViewFixture
{
};

// Five lines give five rows in order: comment, entry, blank, an entry with export, spaces and a
// trailing comment, and a line that does not parse. The key and value come without export, spaces
// or comment, while DisplayRole gives the line's text.
TEST_F(EnvEditorViewTest, ShowsTheAppsFirstFileLineByLine)
{
    write("# Database\nDB_HOST=localhost\n\nexport PORT = 3000 # web\nnot a line\n");
    write("X=1\n", QStringLiteral(".env.local"));
    EnvEditorView& editor = open();

    const QComboBox& picker = editor.toolRow().picker();
    ASSERT_EQ(picker.count(), 2);
    EXPECT_EQ(picker.itemText(0), QStringLiteral(".env"));
    EXPECT_EQ(picker.itemText(1), QStringLiteral(".env.local"));
    EXPECT_EQ(picker.currentText(), QStringLiteral(".env"));
    EXPECT_EQ(editor.session()->file().url, path());
    EXPECT_FALSE(editor.toolRow().toCreateBadge().isVisible());
    EXPECT_TRUE(editor.toolRow().revealButton().isEnabled());
    EXPECT_TRUE(editor.toolRow().openInEditorButton().isEnabled());
    // Save and discard start disabled, since nothing has changed yet.
    EXPECT_FALSE(editor.toolRow().saveButton().isEnabled());
    EXPECT_FALSE(editor.toolRow().discardButton().isEnabled());
    EXPECT_FALSE(editor.conflictBanner().isVisible());
    EXPECT_FALSE(editor.loadErrorNotice().isVisible());
    EXPECT_FALSE(editor.table().emptyText().isVisible());

    const EnvTableModel& model = editor.table().model();
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.kind(0), RowKind::comment);
    EXPECT_EQ(model.kind(1), RowKind::entry);
    EXPECT_EQ(model.kind(2), RowKind::blank);
    EXPECT_EQ(model.kind(3), RowKind::entry);
    EXPECT_EQ(model.kind(4), RowKind::unparsed);
    EXPECT_EQ(model.lineText(0), u"# Database");
    EXPECT_EQ(model.key(3), QStringLiteral("PORT"));
    EXPECT_EQ(model.value(3), QStringLiteral("3000"));
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole), QStringLiteral("DB_HOST=localhost"));
}

// A configured path that does not exist yet gives an empty table with the badge, and turns off
// reveal and open-in-editor; saving writes only the addition and clears all of that.
TEST_F(EnvEditorViewTest, AConfiguredFileThatDoesNotExistIsCreatedByTheFirstSave)
{
    EnvEditorView& editor = open(app({QStringLiteral("config/.env.local")}));
    // Created after the view is open but before the save that writes into it.
    QDir().mkpath(folder + QStringLiteral("/config"));
    const QString file = QStringLiteral("config/.env.local");
    EXPECT_TRUE(editor.toolRow().toCreateBadge().isVisible());
    EXPECT_EQ(editor.toolRow().toCreateBadge().text(), QStringLiteral("da creare"));
    EXPECT_FALSE(editor.toolRow().revealButton().isEnabled());
    EXPECT_FALSE(editor.toolRow().openInEditorButton().isEnabled());
    EXPECT_TRUE(editor.table().emptyText().isVisible());
    EXPECT_EQ(editor.table().emptyText().text(),
              QStringLiteral("Il file non esiste ancora: aggiungi una variabile e salva per "
                             "crearlo."));

    NewVariableRow& newRow = editor.table().newVariableRow();
    QTest::keyClicks(&newRow.keyField(), QStringLiteral("PORT"));
    QTest::keyClicks(&newRow.valueField(), QStringLiteral("4000"));
    // Return in the value field adds the pair as an addition, not as a line of the file.
    QTest::keyClick(&newRow.valueField(), Qt::Key_Return);
    ASSERT_EQ(editor.session()->additions().size(), 1);
    EXPECT_TRUE(editor.toolRow().saveButton().isEnabled());

    QSignalSpy saved(&editor, &EnvEditorView::saved);
    click(editor.toolRow().saveButton());
    EXPECT_EQ(saved.count(), 1);
    // The new file holds just the added line, ended by a newline.
    EXPECT_EQ(read(file), QByteArray("PORT=4000\n"));
    EXPECT_FALSE(editor.toolRow().toCreateBadge().isVisible());
    EXPECT_TRUE(editor.toolRow().revealButton().isEnabled());
    EXPECT_TRUE(editor.files().first().exists);
    EXPECT_FALSE(editor.table().emptyText().isVisible());
    EXPECT_EQ(editor.table().model().rowCount(), 1);
    EXPECT_TRUE(prompter.asked().isEmpty());
}

// An empty file hides the table view and shows the empty text, but keeps the row for new
// variables.
TEST_F(EnvEditorViewTest, AnEmptyFileSaysSo)
{
    write("");
    EnvEditorView& editor = open();
    EXPECT_TRUE(editor.table().emptyText().isVisible());
    EXPECT_EQ(editor.table().emptyText().text(), QStringLiteral("Il file è vuoto."));
    EXPECT_FALSE(editor.table().view().isVisible());
    EXPECT_TRUE(editor.table().newVariableRow().isVisible());
}

// Typing the on-disk value back removes the edit instead of keeping one equal to the original, so
// save, discard and the save action all turn off.
TEST_F(EnvEditorViewTest, TypingTheValueOnDiskAgainLeavesNothingToSave)
{
    write("HOST=localhost\nPORT=3000\n");
    EnvEditorView& editor = open();
    const int port = row(QStringLiteral("PORT"));
    const EnvTableModel& model = editor.table().model();

    typeValue(port, QStringLiteral("4000"));
    // displayValue takes the line index; PORT is the second line, hence 1.
    EXPECT_EQ(editor.session()->displayValue(1), QStringLiteral("4000"));
    EXPECT_TRUE(model.hasEdit(port));
    EXPECT_TRUE(model.data(model.index(port), EnvTableModel::editedRole).toBool());
    EXPECT_TRUE(editor.toolRow().saveButton().isEnabled());
    EXPECT_TRUE(editor.toolRow().discardButton().isEnabled());
    EXPECT_TRUE(editor.saveAction().isEnabled());

    typeValue(port, QStringLiteral("3000"));
    EXPECT_FALSE(model.hasEdit(port));
    EXPECT_FALSE(editor.session()->hasUnsavedChanges());
    EXPECT_FALSE(editor.toolRow().saveButton().isEnabled());
    EXPECT_FALSE(editor.toolRow().discardButton().isEnabled());
    EXPECT_FALSE(editor.saveAction().isEnabled());
}

// Ctrl+S writes an edit and a deletion in one save: the edited line keeps its trailing comment,
// the deleted line is gone, and the store keeps one backup holding the earlier bytes.
TEST_F(EnvEditorViewTest, CtrlSSavesThroughTheStoreWithABackup)
{
    const QByteArray before("# web\nPORT=3000 # dev\nOLD=1\n");
    write(before);
    EnvEditorView& editor = open();
    typeValue(row(QStringLiteral("PORT")), QStringLiteral("4000"));
    clickPart(row(QStringLiteral("OLD")), EnvRowPart::markDeleted);
    QSignalSpy saved(&editor, &EnvEditorView::saved);

    // Sent to the top-level window, so the shortcut has to reach the view from there.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(read(), QByteArray("# web\nPORT=4000 # dev\n"));
    const QStringList backups = editor.session()->store().backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readFile(backups.first()), before);
    EXPECT_FALSE(editor.session()->hasUnsavedChanges());
    EXPECT_FALSE(editor.toolRow().saveButton().isEnabled());
    // Three lines less the deleted one.
    EXPECT_EQ(editor.table().model().rowCount(), 2);
}

// A hidden view ignores the shortcut, and the edit stays unsaved.
TEST_F(EnvEditorViewTest, CtrlSDoesNothingWhileTheEditorIsHidden)
{
    write("PORT=3000\n");
    EnvEditorView& editor = open();
    typeValue(row(QStringLiteral("PORT")), QStringLiteral("4000"));
    editor.hide();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(read(), QByteArray("PORT=3000\n"));
    EXPECT_TRUE(editor.session()->hasUnsavedChanges());
}

// Discard brings the table back to the two file lines: the typed value, the deletion mark and the
// added C all go, the file is untouched and nothing is asked.
TEST_F(EnvEditorViewTest, DiscardDropsEditsDeletionsAndAdditions)
{
    write("A=1\nB=2\n");
    EnvEditorView& editor = open();
    typeValue(row(QStringLiteral("A")), QStringLiteral("9"));
    clickPart(row(QStringLiteral("B")), EnvRowPart::markDeleted);
    // Added straight through the session; the model follows it with a third row.
    ASSERT_TRUE(editor.session()->addVariable(QStringLiteral("C"), QStringLiteral("3")));
    EXPECT_EQ(editor.table().model().rowCount(), 3);

    click(editor.toolRow().discardButton());

    EXPECT_FALSE(editor.session()->hasUnsavedChanges());
    EXPECT_EQ(editor.table().model().rowCount(), 2);
    EXPECT_EQ(editor.table().model().value(0), QStringLiteral("1"));
    EXPECT_FALSE(editor.table().model().isMarkedDeleted(1));
    EXPECT_EQ(read(), QByteArray("A=1\nB=2\n"));
    EXPECT_TRUE(prompter.asked().isEmpty());
}

// Reload reads the new bytes and drops the edit A=9 without a question, unlike a file switch.
TEST_F(EnvEditorViewTest, ReloadReadsTheDiskAndDropsChangesWithoutAsking)
{
    write("A=1\n");
    EnvEditorView& editor = open();
    typeValue(row(QStringLiteral("A")), QStringLiteral("9"));
    // Written behind the session's back, then read on request.
    write("A=2\nB=3\n");

    click(editor.toolRow().reloadButton());

    EXPECT_TRUE(prompter.asked().isEmpty());
    EXPECT_FALSE(editor.session()->hasUnsavedChanges());
    ASSERT_EQ(editor.table().model().rowCount(), 2);
    EXPECT_EQ(editor.table().model().value(0), QStringLiteral("2"));
    EXPECT_EQ(editor.toolRow().reloadButton().toolTip(),
              QStringLiteral("Rilegge il file dal disco, scartando le modifiche"));
}

// A file that is not UTF-8 loads nothing and shows a notice; a reload after valid bytes hides it
// and fills the table.
TEST_F(EnvEditorViewTest, AFileThatIsNotUTF8ShowsTheLoadErrorAboveTheTable)
{
    write("A=\xFF\n");
    EnvEditorView& editor = open();
    EXPECT_TRUE(editor.loadErrorNotice().isVisible());
    EXPECT_EQ(editor.loadErrorNotice().text(),
              QStringLiteral("Il file non è in UTF-8: per non danneggiarlo, aprilo con un editor "
                             "di testo."));
    // The table shows what the session holds: nothing was read.
    EXPECT_EQ(editor.table().model().rowCount(), 0);

    write("A=1\n");
    click(editor.toolRow().reloadButton());
    EXPECT_FALSE(editor.loadErrorNotice().isVisible());
    EXPECT_EQ(editor.table().model().rowCount(), 1);
}

// A value with a newline makes the whole save fail: B=3 is not written either. The error goes out
// as a held one-button question parented to the view, and errorMessage mirrors it until it is
// answered.
TEST_F(EnvEditorViewTest, AFailedSaveIsPutToTheUserAndKeepsTheChanges)
{
    write("A=1\nB=2\n");
    EnvEditorView& editor = open();
    typeValue(row(QStringLiteral("B")), QStringLiteral("3"));
    // Another window (or an agent) left a value that cannot be written on one line.
    editor.session()->setValue(QStringLiteral("x\ny"), 0);

    click(editor.toolRow().saveButton());

    ASSERT_EQ(prompter.asked().size(), 1);
    const Prompt& question = prompter.asked().first();
    EXPECT_EQ(question.message, QStringLiteral("Impossibile salvare"));
    EXPECT_EQ(question.informativeText,
              QStringLiteral("Il valore non può contenere a capo. Per i valori su più righe usa "
                             "un editor di testo."));
    EXPECT_EQ(question.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(question.window.data(), view);
    EXPECT_EQ(editor.errorMessage(), question.informativeText);
    EXPECT_EQ(read(), QByteArray("A=1\nB=2\n"));
    EXPECT_TRUE(editor.session()->hasUnsavedChanges());

    // Answering the only button clears the stored error.
    prompter.answer(0, qsizetype(0));
    EXPECT_EQ(editor.errorMessage(), std::nullopt);
}

// setEntry rebuilds the picker from the entry's list; the shown file stays only while it is still
// listed, otherwise the first listed file is shown.
TEST_F(EnvEditorViewTest, TheAppsNewConfigurationListsItsFilesAgain)
{
    write("A=1\n");
    write("B=2\n", QStringLiteral(".env.production"));
    EnvEditorView& editor = open();
    editor.chooseFile(path(QStringLiteral(".env.production")));
    ASSERT_EQ(editor.session()->file().name, QStringLiteral(".env.production"));

    // The file shown stays while it is still listed...
    editor.setEntry(app({QStringLiteral(".env.production"), QStringLiteral(".env")}));
    EXPECT_EQ(editor.toolRow().picker().count(), 2);
    EXPECT_EQ(editor.session()->file().name, QStringLiteral(".env.production"));
    EXPECT_EQ(editor.toolRow().picker().currentText(), QStringLiteral(".env.production"));

    // ...and the first file is shown when it is not.
    editor.setEntry(app({QStringLiteral(".env")}));
    EXPECT_EQ(editor.session()->file().name, QStringLiteral(".env"));
    EXPECT_EQ(editor.toolRow().picker().count(), 1);
}

// The registry keeps the session after the window and view are destroyed, so a new view on the
// same app finds the edit and marks the row as edited.
TEST_F(EnvEditorViewTest, SessionsOutliveTheView)
{
    write("A=1\n");
    open();
    typeValue(row(QStringLiteral("A")), QStringLiteral("2"));
    // Deleting the window deletes the view with it.
    window.reset();

    EnvEditorView& again = open();
    EXPECT_TRUE(again.session()->hasUnsavedChanges());
    EXPECT_EQ(again.table().model().value(0), QStringLiteral("2"));
    EXPECT_TRUE(again.table().model().hasEdit(0));
}

} // namespace
