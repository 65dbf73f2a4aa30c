/*
 * Tests how EnvTableModel turns each change of an EnvEditorModel session into Qt row signals,
 * while QAbstractItemModelTester checks every signal against Qt's model rules and fails the test
 * at once. ModelSignals writes each signal down as text in order, so a test compares the exact
 * sequence after forget() has dropped the setup's ones. session writes the bytes, gets the session
 * from the fixture's registry and hands it to the table model. Other tests cover revealed secrets,
 * EnvLineFacts against the document's duplicates, and a 100000-line file through the whole view.
 */
#include "EnvEditorViewFixture.h"

#include "ui/envedit/EnvLineFacts.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableModel.h"
#include "ui/envedit/EnvTableView.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

using RowKind = EnvTableModel::RowKind;

// Every change signal of a model, as "kind first last" texts, in order.
class ModelSignals : public QObject
{
public:
    explicit ModelSignals(QAbstractItemModel& model)
    {
        // Only the first and last rows of a range are kept; columns and roles are ignored.
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& a, const QModelIndex& b) {
                    record(QStringLiteral("changed"), a.row(), b.row());
                });
        // The parent index is ignored: the table is a flat list.
        connect(
            &model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int a, int b) { record(QStringLiteral("inserted"), a, b); });
        connect(
            &model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int a, int b) { record(QStringLiteral("removed"), a, b); });
        connect(&model, &QAbstractItemModel::modelReset, this,
                [this] { m_seen.append(QStringLiteral("reset")); });
        connect(&model, &QAbstractItemModel::layoutChanged, this,
                [this] { m_seen.append(QStringLiteral("layout")); });
    }

    // Returns and empties in one step, so each check sees only the signals since the previous
    // take.
    [[nodiscard]] QStringList take() { return std::exchange(m_seen, {}); }
    // Forgets what was seen so far: the setup's signals.
    void forget() { m_seen.clear(); }

private:
    void record(const QString& kind, int first, int last)
    {
        m_seen.append(QStringLiteral("%1 %2 %3").arg(kind).arg(first).arg(last));
    }
    QStringList m_seen;
};

QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "KEY_" + QByteArray::number(i) + "=value " + QByteArray::number(i) + '\n';
    return bytes;
}

class EnvTableModelTest : public EditorViewFixture
{
protected:
    EnvEditorModel& session(const QByteArray& bytes)
    {
        write(bytes);
        // The session is keyed by the app id "a1"; the path is the fixture's file just written.
        EnvEditorModel* model =
            registry.model(QStringLiteral("a1"), {QStringLiteral(".env"), path(), true});
        tableModel.setSession(model);
        return *model;
    }

    EnvTableModel tableModel;
    // Declared after tableModel, so the tester watches the model from its first signal and is
    // destroyed before it.
    QAbstractItemModelTester tester{&tableModel,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};
    // Declared after the tester, so its slots run after the tester's checks for each signal.
    ModelSignals seen{tableModel};
};

TEST_F(EnvTableModelTest, EachChangeOfTheSessionBecomesTheRowSignalsItAmountsTo)
{
    EnvEditorModel& model = session(numberedLines(10));
    // Ten file lines give rows 0 to 9.
    seen.forget();

    model.setValue(QStringLiteral("x"), 4);
    EXPECT_EQ(seen.take(), QStringList{QStringLiteral("changed 4 4")});
    model.markDeleted(7);
    EXPECT_EQ(seen.take(), QStringList{QStringLiteral("changed 7 7")});
    // A new variable is appended after the file's lines: NEW_A is row 10, NEW_B row 11.
    const QUuid first = *model.addVariable(QStringLiteral("NEW_A"), QStringLiteral("1"));
    EXPECT_EQ(seen.take(), QStringList{QStringLiteral("inserted 10 10")});
    ASSERT_TRUE(model.addVariable(QStringLiteral("NEW_B"), QStringLiteral("2")));
    EXPECT_EQ(seen.take(), QStringList{QStringLiteral("inserted 11 11")});
    model.setAdditionValue(first, QStringLiteral("9"));
    EXPECT_EQ(seen.take(), QStringList{QStringLiteral("changed 10 10")});
    model.removeAddition(first);
    // Removing NEW_A shifts NEW_B up to row 10.
    EXPECT_EQ(seen.take(), QStringList{QStringLiteral("removed 10 10")});
    EXPECT_EQ(tableModel.key(10), QStringLiteral("NEW_B"));

    // The save changes line 4, removes line 7 and appends NEW_B: the lines from the first
    // change to the end are new, and as many as before; then the pending changes go.
    ASSERT_TRUE(model.save(false));
    EXPECT_EQ(seen.take(),
              (QStringList{QStringLiteral("changed 4 9"), QStringLiteral("changed 4 4"),
                           QStringLiteral("changed 7 7"), QStringLiteral("removed 10 10")}));
    // The file now has ten lines: KEY_7 is gone, so row 7 is KEY_8, and NEW_B is a file line on
    // row 9 instead of an addition.
    ASSERT_EQ(tableModel.rowCount(), 10);
    EXPECT_EQ(tableModel.value(4), QStringLiteral("x"));
    EXPECT_EQ(tableModel.key(7), QStringLiteral("KEY_8"));
    EXPECT_EQ(tableModel.key(9), QStringLiteral("NEW_B"));
    EXPECT_EQ(tableModel.kind(9), RowKind::entry);
}

TEST_F(EnvTableModelTest, AReloadThatAddsALineInsertsOneRowWhereItWasAdded)
{
    EnvEditorModel& model = session("A=1\nB=2\nC=3\n");
    seen.forget();
    write("A=1\nB=2\nX=9\nC=3\n");
    model.reload();
    // The reload compares the old and new lines, so adding X between B and C is one insertion at
    // row 2, not a reset.
    EXPECT_EQ(seen.take(), QStringList{QStringLiteral("inserted 2 2")});
    EXPECT_EQ(tableModel.key(2), QStringLiteral("X"));

    write("A=1\nC=3\n");
    model.reload();
    // B and X, rows 1 and 2, go in one removal, and C moves up to row 1.
    EXPECT_EQ(seen.take(), QStringList{QStringLiteral("removed 1 2")});
    EXPECT_EQ(tableModel.key(1), QStringLiteral("C"));
}

TEST_F(EnvTableModelTest, ALineThatBecomesADuplicateChangesItsHeightInPlace)
{
    EnvEditorModel& model = session("A=1\nB=2\nC=3\n");
    seen.forget();
    // The first line is renamed: the later A becomes the first definition, B a duplicate.
    write("B=1\nB=2\nC=3\n");
    model.reload();
    // The layout signal lets the view redo row heights; rows 0 and 1 change because both lines'
    // texts changed.
    EXPECT_EQ(seen.take(), (QStringList{QStringLiteral("layout"), QStringLiteral("changed 0 1")}));
    // The second row repeats B, first defined on the first line, so duplicateOfLine gives physical
    // line numbers counting from one.
    EXPECT_EQ(tableModel.duplicateOfLine(1), 1);
}

TEST_F(EnvTableModelTest, ShowingASecretBelongsToTheRowUntilTheDocumentChanges)
{
    EnvEditorModel& model = session("API_KEY=1\nHOST=x\n");
    tableModel.setRevealed(1, true);
    EXPECT_FALSE(tableModel.isRevealed(1)); // nothing to reveal
    tableModel.setRevealed(0, true);
    EXPECT_TRUE(tableModel.isRevealed(0));
    model.setValue(QStringLiteral("2"), 0);
    // An unsaved edit keeps the row revealed; only the save, which rewrites the document, hides it
    // again.
    EXPECT_TRUE(tableModel.isRevealed(0));
    ASSERT_TRUE(model.save(false));
    EXPECT_FALSE(tableModel.isRevealed(0));
}

TEST_F(EnvTableModelTest, LineFactsAgreeWithTheDocument)
{
    const QString text = QStringLiteral(
        "A=1\n# c\nB=\"x\ny\nz\"\nA=2\nexport B=3\n\nC=`open\nC='q'\nunparsed\nA=4\nB=\"m\nn\"\n");
    const EnvDocument document = EnvDocument::parse(text);
    const EnvLineFacts facts(document);
    for (qsizetype index = 0; index < document.lines().size(); ++index) {
        SCOPED_TRACE(index);
        // For each logical line, the physical line of its first definition when it is a duplicate,
        // none otherwise.
        const auto first = document.duplicateOf(index);
        EXPECT_EQ(facts.duplicateOfLine(index),
                  first ? std::optional(document.physicalLineNumber(*first)) : std::nullopt);
    }
    // Indexes outside the document, before and after it, give no line rather than failing.
    EXPECT_EQ(facts.duplicateOfLine(-1), std::nullopt);
    EXPECT_EQ(facts.duplicateOfLine(document.lines().size()), std::nullopt);
}

TEST_F(EnvTableModelTest, AHundredThousandLinesOpenScrollAndSave)
{
    constexpr int count = 100000;
    const QByteArray bytes = numberedLines(count);
    write(bytes);
    EnvEditorView& editor = open();
    EnvTableView& table = editor.table().view();
    EnvTableModel& rows = editor.table().model();
    ASSERT_EQ(rows.rowCount(), count);
    // The view keeps its height and scrolls.
    EXPECT_EQ(table.height(), EnvTableView::maximumVisibleHeight);

    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    const int last = count - 1;
    // The rows at the bottom can be laid out after the scroll bar moves, so the test waits until
    // the last row's rectangle lies inside the viewport.
    ASSERT_TRUE(waitUntil(
        [&] { return table.viewport()->rect().contains(table.visualRect(rows.index(last))); },
        deadlineMs));
    // The hit test at the centre of that rectangle finds the same last row.
    EXPECT_EQ(table.indexAt(table.visualRect(rows.index(last)).center()).row(), last);
    EXPECT_EQ(rows.key(last), QStringLiteral("KEY_99999"));

    typeValue(last, QStringLiteral("changed"));
    click(*editor.findChild<QWidget*>(QStringLiteral("saveButton")));
    QByteArray expected = bytes;
    // Only the edited line differs from the written bytes; the other 99999 lines are saved
    // unchanged.
    expected.replace("KEY_99999=value 99999\n", "KEY_99999=changed\n");
    EXPECT_EQ(read(), expected);
    EXPECT_EQ(rows.rowCount(), count);
}

} // namespace
