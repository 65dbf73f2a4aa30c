/*
 * Tests the rows of the .env editor table: masking and revealing secrets, the accessible names
 * that tell what the save will do, marking for deletion and restoring, repeated keys, read-only
 * multiline values and comments, checking of the new key, and pending additions. Each test writes
 * a file, opens the editor, and then acts on rows through the fixture's clickPart, openField and
 * typeValue, or on the session directly. It checks the EnvTableModel's data and flags, the row
 * delegate's parts and tooltips, and the session's pending changes.
 */
#include "EnvEditorViewFixture.h"

#include "ui/components/StyledButton.h"
#include "ui/envedit/EnvEditorToolRow.h"
#include "ui/envedit/EnvRowDelegate.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableModel.h"
#include "ui/envedit/EnvTableView.h"
#include "ui/envedit/EnvValueEditor.h"
#include "ui/envedit/NewVariableRow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using RowKind = EnvTableModel::RowKind;

// Adds shortcuts to the table's model and to the delegate's tooltips.
class EnvEditorRowsTest : public EditorViewFixture
{
protected:
    [[nodiscard]] EnvTableModel& model() const { return view->table().model(); }
    // Reads the tooltip the delegate gives a part of a row, so buttons are checked without
    // hovering.
    [[nodiscard]] QString toolTip(int row, EnvRowPart part) const
    {
        return view->table().view().rowDelegate().toolTip(row, part);
    }
};

TEST_F(EnvEditorRowsTest, ASecretIsMaskedUntilTheRowShowsIt)
{
    write("API_SECRET=s3cr3t\nHOST=localhost\n");
    open();
    const int secret = row(QStringLiteral("API_SECRET"));
    // API_SECRET counts as sensitive, HOST does not.
    EXPECT_TRUE(model().isSensitive(secret));
    EXPECT_FALSE(model().isSensitive(row(QStringLiteral("HOST"))));
    // The mask has a fixed length: the six characters of s3cr3t show as eight bullets.
    EXPECT_EQ(model().data(model().index(secret), Qt::DisplayRole),
              QStringLiteral("API_SECRET=••••••••"));
    EXPECT_EQ(toolTip(secret, EnvRowPart::reveal), QStringLiteral("Mostra"));
    // A key that is not a secret has no such button.
    EXPECT_FALSE(partOf(row(QStringLiteral("HOST")), EnvRowPart::reveal).isValid());

    // Even while masked, the editing field holds the real value, only with password echo.
    auto* field = qobject_cast<EnvValueEditor*>(openField(secret));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Valore"));
    EXPECT_EQ(field->text(), QStringLiteral("s3cr3t"));

    // Revealing changes the tooltip, shows the plain value in the row, and gives the next field
    // normal echo.
    clickPart(secret, EnvRowPart::reveal);
    EXPECT_TRUE(model().isRevealed(secret));
    EXPECT_EQ(toolTip(secret, EnvRowPart::reveal), QStringLiteral("Nascondi"));
    EXPECT_EQ(model().data(model().index(secret), Qt::DisplayRole),
              QStringLiteral("API_SECRET=s3cr3t"));
    field = qobject_cast<EnvValueEditor*>(openField(secret));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("vuoto"));

    // A second click on the same part hides the value again.
    clickPart(secret, EnvRowPart::reveal);
    EXPECT_FALSE(model().isRevealed(secret));
}

TEST_F(EnvEditorRowsTest, AScreenReaderHearsWhatEachRowWillDoAtTheSave)
{
    write("HOST=localhost\nPORT=3000\nDEBUG=0\n");
    EnvEditorView& editor = open();
    typeValue(row(QStringLiteral("PORT")), QStringLiteral("4000"));
    // Return commits the typed value, so PORT counts as modified.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    clickPart(row(QStringLiteral("DEBUG")), EnvRowPart::markDeleted);
    ASSERT_TRUE(editor.session()->addVariable(QStringLiteral("NEW"), QStringLiteral("1")));

    // Reads each accessible child of the table view in order, as a screen reader would.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view->table().view());
    ASSERT_NE(table, nullptr);
    QStringList heard;
    for (int i = 0; i < table->childCount(); ++i)
        heard.append(table->child(i)->text(QAccessible::Name));
    // Unchanged rows have no suffix, and each pending change adds its own; the addition comes
    // last, after the file's lines.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("HOST=localhost"),
                                  QStringLiteral("PORT=4000, modificata"),
                                  QStringLiteral("DEBUG=0, da eliminare"),
                                  QStringLiteral("NEW=1, da aggiungere")}));
}

TEST_F(EnvEditorRowsTest, AVariableMarkedForDeletionCanBeRestored)
{
    write("API_SECRET=s3cr3t\nHOST=localhost\n");
    EnvEditorView& editor = open();
    const int secret = row(QStringLiteral("API_SECRET"));
    EXPECT_EQ(toolTip(secret, EnvRowPart::markDeleted), QStringLiteral("Elimina"));

    clickPart(secret, EnvRowPart::markDeleted);
    EXPECT_TRUE(model().isMarkedDeleted(secret));
    // The session index matches the row here, since API_SECRET is the file's first line.
    EXPECT_TRUE(editor.session()->isMarkedDeleted(0));
    // A secret marked for deletion shows eight bullets, and no button to show it.
    EXPECT_EQ(model().data(model().index(secret), Qt::DisplayRole),
              QStringLiteral("API_SECRET=••••••••"));
    EXPECT_FALSE(partOf(secret, EnvRowPart::reveal).isValid());
    EXPECT_FALSE(partOf(secret, EnvRowPart::markDeleted).isValid());
    // A row marked for deletion cannot be edited.
    EXPECT_FALSE(model().flags(model().index(secret)).testFlag(Qt::ItemIsEditable));
    // The mark is a pending change, so save becomes available.
    EXPECT_TRUE(editor.toolRow().saveButton().isEnabled());

    // Restoring removes the only pending change, so nothing is unsaved.
    clickPart(secret, EnvRowPart::restore);
    EXPECT_FALSE(model().isMarkedDeleted(secret));
    EXPECT_FALSE(editor.session()->hasUnsavedChanges());

    // The keyboard does the same on the current row.
    EnvTableView& table = editor.table().view();
    table.setFocus();
    table.setCurrentIndex(model().index(row(QStringLiteral("HOST"))));
    // Delete toggles the mark on the current row: the first press marks HOST, which is session
    // index 1, and the second restores it.
    QTest::keyClick(&table, Qt::Key_Delete);
    EXPECT_TRUE(editor.session()->isMarkedDeleted(1));
    QTest::keyClick(&table, Qt::Key_Delete);
    EXPECT_FALSE(editor.session()->isMarkedDeleted(1));
}

TEST_F(EnvEditorRowsTest, ARepeatedKeyIsAnIgnoredDuplicateOfItsFirstLine)
{
    // The first PORT starts on physical line 3, after a value spanning two lines.
    write("CERT=\"line one\nline two\"\nPORT=3000\n# again\nPORT=4000\n");
    open();
    // Rows are CERT, PORT, the comment, then the repeated PORT.
    const int first = 1;
    const int repeated = 3;
    ASSERT_EQ(model().key(repeated), QStringLiteral("PORT"));
    EXPECT_EQ(model().duplicateOfLine(first), std::nullopt);
    EXPECT_EQ(model().duplicateOfLine(repeated), 3);
    EXPECT_EQ(model().data(model().index(repeated), EnvTableModel::duplicateOfLineRole).toInt(), 3);
    // Its row holds the note under the value.
    EnvRowDelegate& delegate = view->table().view().rowDelegate();
    // The note about the duplicate makes the repeated row taller than the first.
    EXPECT_GT(delegate.rowHeight(repeated), delegate.rowHeight(first));
}

TEST_F(EnvEditorRowsTest, AMultilineValueIsReadOnlyAndOffersTheTextEditor)
{
    write("CERT=\"-----BEGIN-----\nabc\n-----END-----\"\nA=1\n");
    open();
    ASSERT_EQ(model().kind(0), RowKind::multiline);
    EXPECT_EQ(model().key(0), QStringLiteral("CERT"));
    // A multiline value cannot be edited in the table.
    EXPECT_FALSE(model().flags(model().index(0)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(toolTip(0, EnvRowPart::lockIcon),
              QStringLiteral("Valore su più righe: in sola lettura"));
    // The summary is the first non-blank line followed by an ellipsis; in the second example the
    // empty and whitespace-only lines are skipped, leaving second.
    EXPECT_EQ(EnvRowPainter::multilineSummary(model().value(0)),
              QStringLiteral("-----BEGIN----- …"));
    EXPECT_EQ(EnvRowPainter::multilineSummary(u"\n  \nsecond\n"), QStringLiteral("second …"));
    // The row offers the text editor in place of a value field.
    EXPECT_TRUE(partOf(0, EnvRowPart::openInEditor).isValid());
    EXPECT_FALSE(partOf(0, EnvRowPart::valueField).isValid());
}

TEST_F(EnvEditorRowsTest, CommentsCanBeSelectedButNotChanged)
{
    write("# keep this\nmystery line\nA=1\n");
    open();
    EXPECT_EQ(model().kind(0), RowKind::comment);
    // Clicking a comment focuses a read-only field named commentText that holds the whole line, #
    // included.
    clickPart(0, EnvRowPart::commentText);
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->objectName(), QStringLiteral("commentText"));
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->text(), QStringLiteral("# keep this"));

    // The line without an equals sign is kept as unparsed, with a tooltip and no editing.
    EXPECT_EQ(model().kind(1), RowKind::unparsed);
    EXPECT_EQ(toolTip(1, EnvRowPart::none),
              QStringLiteral("Riga non riconosciuta: resta invariata."));
    EXPECT_FALSE(model().flags(model().index(1)).testFlag(Qt::ItemIsEditable));
}

TEST_F(EnvEditorRowsTest, TheNewKeyIsCheckedAsItIsTyped)
{
    write("PORT=3000\nOLD=1\n");
    EnvEditorView& editor = open();
    // QUEUED is a pending addition and OLD, the file's second line, is marked for deletion; both
    // affect which keys are taken.
    ASSERT_TRUE(editor.session()->addVariable(QStringLiteral("QUEUED"), QString()));
    editor.session()->markDeleted(1);
    NewVariableRow& newRow = editor.table().newVariableRow();
    const QString invalid = QStringLiteral(
        "Nome di variabile non valido: «%1». Usa lettere, cifre e _, senza iniziare con una "
        "cifra.");
    const QString taken = QStringLiteral("La variabile %1 è già definita in questo file.");
    struct Case
    {
        QString key;
        // An empty message means the note under the key is hidden.
        QString message; // empty: accepted or not checked
        bool canAdd;
    };
    // Empty or blank keys are refused silently; a leading digit, a space or a non-ASCII letter
    // gives the invalid message with the key as typed; keys in the file or queued are taken; a key
    // defined only on a deleted line is free; surrounding spaces are trimmed; dots and hyphens
    // pass.
    const Case cases[] = {
        {QString(), QString(), false},
        {QStringLiteral("   "), QString(), false},
        {QStringLiteral("1PORT"), invalid.arg(QStringLiteral("1PORT")), false},
        {QStringLiteral("MY KEY"), invalid.arg(QStringLiteral("MY KEY")), false},
        {QStringLiteral("PORTÀ"), invalid.arg(QStringLiteral("PORTÀ")), false},
        {QStringLiteral("PORT"), taken.arg(QStringLiteral("PORT")), false},
        {QStringLiteral("QUEUED"), taken.arg(QStringLiteral("QUEUED")), false},
        // Defined only on a line marked for deletion.
        {QStringLiteral("OLD"), QString(), true},
        {QStringLiteral("  NEW_ONE  "), QString(), true},
        {QStringLiteral("_a.b-c9"), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // setText alone triggers the check, as typing does.
        newRow.keyField().setText(c.key);
        EXPECT_EQ(newRow.message().isVisible(), !c.message.isEmpty());
        EXPECT_EQ(newRow.message().text(), c.message);
        EXPECT_EQ(newRow.addButton().isEnabled(), c.canAdd);
    }

    // Return in the value does nothing while the key is refused.
    newRow.keyField().setText(QStringLiteral("9X"));
    newRow.valueField().setText(QStringLiteral("v"));
    // The refused key blocks Return: the only addition is still QUEUED and the key field keeps its
    // text.
    QTest::keyClick(&newRow.valueField(), Qt::Key_Return);
    EXPECT_EQ(editor.session()->additions().size(), 1);
    EXPECT_EQ(newRow.keyField().text(), QStringLiteral("9X"));
}

TEST_F(EnvEditorRowsTest, AddedVariablesWaitAtTheEndUntilSaved)
{
    // A file without a final newline.
    write("A=1");
    EnvEditorView& editor = open();
    NewVariableRow& newRow = editor.table().newVariableRow();
    EXPECT_EQ(newRow.keyField().placeholderText(), QStringLiteral("NUOVA_VARIABILE"));
    EXPECT_EQ(newRow.valueField().placeholderText(), QStringLiteral("valore"));
    EXPECT_EQ(newRow.addButton().text(), QStringLiteral("Aggiungi"));

    // Surrounding spaces are typed too; the key is added trimmed, as TOKEN.
    QTest::keyClicks(&newRow.keyField(), QStringLiteral(" TOKEN "));
    QTest::keyClicks(&newRow.valueField(), QStringLiteral("abc def"));
    click(newRow.addButton());
    // After adding, both fields are emptied and focus goes back to the key for the next variable.
    EXPECT_TRUE(newRow.keyField().text().isEmpty());
    EXPECT_TRUE(newRow.valueField().text().isEmpty());
    EXPECT_TRUE(newRow.keyField().hasFocus());
    const int added = row(QStringLiteral("TOKEN"));
    // The addition comes right after the file's single line, A=1.
    EXPECT_EQ(added, 1);
    EXPECT_EQ(model().kind(added), RowKind::addition);
    EXPECT_EQ(model().value(added), QStringLiteral("abc def"));
    // An addition is never masked, whatever its name.
    EXPECT_EQ(model().data(model().index(added), Qt::DisplayRole), QStringLiteral("TOKEN=abc def"));
    EXPECT_EQ(toolTip(added, EnvRowPart::none),
              QStringLiteral("Nuova variabile: verrà aggiunta in fondo al file al salvataggio"));
    EXPECT_EQ(toolTip(added, EnvRowPart::removeAddition), QStringLiteral("Rimuovi"));

    // Its value stays editable.
    typeValue(added, QStringLiteral("xyz"));
    // Editing the addition's value changes the pending addition in the session.
    EXPECT_EQ(editor.session()->additions().first().value, QStringLiteral("xyz"));

    QTest::keyClicks(&newRow.keyField(), QStringLiteral("GONE"));
    // Return in the value field adds the variable like the button does.
    QTest::keyClick(&newRow.valueField(), Qt::Key_Return);
    ASSERT_EQ(editor.session()->additions().size(), 2);
    clickPart(row(QStringLiteral("GONE")), EnvRowPart::removeAddition);
    ASSERT_EQ(editor.session()->additions().size(), 1);

    click(editor.toolRow().saveButton());
    // Saving appends the addition after a newline inserted because the file lacked one, giving
    // A=1, newline, TOKEN=xyz, with no newline at the end.
    EXPECT_EQ(read(), QByteArray("A=1\nTOKEN=xyz"));
    EXPECT_EQ(model().rowCount(), 2);
    // Once saved, the addition becomes an ordinary entry of the file.
    EXPECT_EQ(model().kind(1), RowKind::entry);
}

} // namespace
