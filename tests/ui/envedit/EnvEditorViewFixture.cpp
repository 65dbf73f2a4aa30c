/*
 * Implements the shared fixture for the editor view tests: file helpers under a per-test project
 * folder, a writer that changes a file from a separate process and waits for the watcher,
 * construction of the view inside a shown top-level window, and row-level mouse and keyboard input
 * that goes through the real table view. Members are built in declaration order, so the
 * environment's root exists before folder and registry use it. The destructor drops the window
 * first, letting the view take back held questions while the prompter is still alive.
 */
#include "EnvEditorViewFixture.h"

#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableModel.h"
#include "ui/envedit/EnvTableView.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

EditorViewFixture::EditorViewFixture()
    : folder(environment.root() + QStringLiteral("/project"))
    , registry(environment.root() + QStringLiteral("/data/env-backups"))
{
    // mkpath also creates any missing parents; the prompter is set to hold questions so tests
    // answer them explicitly.
    QDir().mkpath(folder);
    prompter.setHolding(true);
}

EditorViewFixture::~EditorViewFixture()
{
    // The view takes back the questions it still waits for, while the prompter exists.
    window.reset();
}

QString EditorViewFixture::path(const QString& name) const
{
    // Plain concatenation, so a name may carry subfolders, as config/.env.local does in the view
    // tests.
    return folder + u'/' + name;
}

void EditorViewFixture::write(const QByteArray& bytes, const QString& name) const
{
    writeFile(path(name), bytes);
}

QByteArray EditorViewFixture::read(const QString& name) const
{
    return readFile(path(name));
}

void EditorViewFixture::writeFromOutside(const QByteArray& bytes, const QString& name)
{
    // A watcher of its own on the same path counts reports, telling the helper when the change
    // became visible to watchers.
    int reports = 0;
    EnvFileWatcher probe(path(name), [&] { ++reports; });
    QProcess shell;
    // Content and path go in as $1 and $2, with sh as $0, so the bytes need no quoting; printf
    // '%s' writes them without adding a newline, from another process as an outside program would.
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\""),
                 QStringLiteral("sh"), QString::fromUtf8(bytes), path(name)});
    ASSERT_TRUE(shell.waitForFinished(deadlineMs));
    ASSERT_EQ(shell.exitCode(), 0);
    // Waits at most deadlineMs for the probe's first report.
    ASSERT_TRUE(waitUntil([&] { return reports > 0; }, deadlineMs));
    // The session's watcher saw the same events with the same delay.
    waitUntil([] { return false; }, 3 * EnvFileWatcher::debounceMs);
}

AppEntry EditorViewFixture::app(const QStringList& envFiles) const
{
    AppEntry entry;
    entry.id = QStringLiteral("a1");
    entry.name = QStringLiteral("Negozio");
    entry.folder = folder;
    entry.command = QStringLiteral("true");
    entry.envFiles = envFiles;
    return entry;
}

EnvEditorView& EditorViewFixture::open(const AppEntry& entry)
{
    // Assigning a new window destroys the previous one with its view, so each open() gives a fresh
    // view while the registry and its sessions stay.
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    view = new EnvEditorView(registry, prompter, entry);
    layout->addWidget(view);
    layout->addStretch();
    window->resize(900, 700);
    window->show();
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
    // reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Made active so keyboard focus and shortcuts sent to the window reach the view.
    QApplication::setActiveWindow(window.get());
    return *view;
}

int EditorViewFixture::row(const QString& key) const
{
    const EnvTableModel& model = view->table().model();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.key(row) == key)
            return row;
    }
    // ADD_FAILURE lets the function still return; callers then get -1 and go on with it.
    ADD_FAILURE() << "no row for " << key.toStdString();
    return -1;
}

QRect EditorViewFixture::partOf(int row, EnvRowPart part) const
{
    EnvTableView& table = view->table().view();
    // Scrolled first so the rect lies inside the viewport, where clickPart then clicks its center.
    table.scrollTo(table.model()->index(row, 0));
    return table.partRect(row, part);
}

void EditorViewFixture::clickPart(int row, EnvRowPart part) const
{
    const QRect rect = partOf(row, part);
    ASSERT_TRUE(rect.isValid()) << "row " << row << " has no such part";
    QTest::mouseClick(view->table().view().viewport(), Qt::LeftButton, {}, rect.center());
}

QLineEdit* EditorViewFixture::openField(int row) const
{
    clickPart(row, EnvRowPart::valueField);
    // The click is expected to open an editor that takes focus; anything else focused casts to
    // null and fails here.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    EXPECT_NE(field, nullptr);
    return field;
}

void EditorViewFixture::typeValue(int row, const QString& text) const
{
    QLineEdit* field = openField(row);
    if (!field)
        return;
    // Selecting everything makes the typing replace the whole value; an empty text becomes one
    // Backspace, since keyClicks with an empty string sends no keys.
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

void EditorViewFixture::click(QWidget& widget) const
{
    QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}
