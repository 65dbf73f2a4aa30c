/*
 * Checks what the detail pane's cards show for one registered app, by finding child widgets by
 * object name and comparing their text, visibility and enablement. Each test builds an entry from
 * webApp(), and showApp registers it and puts the pane on screen. Some tests then change what the
 * pane depends on and wait for it to follow: a registry update, a .env file written and reported
 * to the editor registry, a desktop entry whose command records its arguments, or a D-Bus object
 * serving the file manager interface.
 */
#include "DetailTestSupport.h"

#include "../../core/DesktopEntries.h"
#include "ui/components/FlowChips.h"
#include "ui/components/SegmentedPicker.h"
#include "ui/detail/DetailActions.h"
#include "ui/log/LogPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Stands in for the desktop's file manager on the test's session bus and records what it is
// asked to show.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry per ShowItems call, holding that call's URIs; the test polls it until something
    // arrives.
    QList<QStringList> shown;

public Q_SLOTS:
    // Exported as a D-Bus method of the interface named in Q_CLASSINFO; the second argument is
    // ignored.
    void ShowItems(const QStringList& uris, const QString&) { shown.append(uris); }
};

// Each test starts after DesktopEntries::clear(), so the browser test counts only the entry it
// installs itself.
class AppDetailCardsTest : public DetailFixture
{
protected:
    void SetUp() override { DesktopEntries::clear(); }

    // Gives an empty string for a hidden label as well as a missing one, so a hidden label never
    // matches expected text; find already reports a missing widget as a failure.
    [[nodiscard]] QString text(const QString& labelName) const
    {
        const auto* label = find<QLabel>(labelName);
        return label && label->isVisible() ? label->text() : QString();
    }
};

TEST_F(AppDetailCardsTest, TheCardsShowTheEntry)
{
    AppEntry entry = webApp();
    entry.command = QStringLiteral("npm run dev -- --port 5173");
    entry.envFiles = {QStringLiteral(".env"), QStringLiteral("config/.env.local")};
    entry.notes = QStringLiteral("Prima avvia il database.");
    showApp(entry);
    EXPECT_EQ(text(QStringLiteral("detailName")), QStringLiteral("web"));
    EXPECT_EQ(text(QStringLiteral("detailID")), stored.id);
    EXPECT_EQ(text(QStringLiteral("commandText")), entry.command);
    // The folder card is compared through its accessible name, which must hold the stored folder,
    // the one showApp placed inside the test's folder.
    EXPECT_EQ(find<QWidget>(QStringLiteral("folderPath"))->accessibleName(), stored.folder);
    EXPECT_TRUE(find<QWidget>(QStringLiteral("envFileChips"))->isVisible());
    EXPECT_EQ(find<FlowChips>(QStringLiteral("envFileChips"))->items(), entry.envFiles);
    // With env files listed, the automatic-detection label stays hidden.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("envFilesAutomatic"))->isVisible());
    EXPECT_EQ(text(QStringLiteral("notesText")), entry.notes);
    // webApp() sets no url, so the address card shows its no-address label.
    EXPECT_EQ(text(QStringLiteral("addressNone")), QStringLiteral("Nessun indirizzo"));

    // A change in the registry reaches the pane.
    AppEntry changed = stored;
    changed.name = QStringLiteral("web nuovo");
    changed.notes.clear();
    changed.envFiles.clear();
    // The change goes through the store alone, with no new showApp: the pane must follow the
    // registry by itself.
    ASSERT_TRUE(checker.store.update(changed).has_value());
    EXPECT_EQ(text(QStringLiteral("detailName")), QStringLiteral("web nuovo"));
    // Cleared notes hide the whole notes card, and cleared env files bring back the
    // automatic-detection label.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("notesCard"))->isVisible());
    EXPECT_EQ(text(QStringLiteral("envFilesAutomatic")), QStringLiteral("Rilevamento automatico"));
}

TEST_F(AppDetailCardsTest, ALongCommandIsShownWhole)
{
    AppEntry entry = webApp();
    // The loop text repeated six times, plus a final command, gives a single line several hundred
    // characters long.
    entry.command =
        QStringLiteral("for i in $(seq 1 80); do printf 'riga %d del server\\n' $i; done; ")
            .repeated(6)
        + QStringLiteral("exec sleep 60");
    showApp(entry);
    // Lets the grid lay itself out, so that width and height are final before they are measured.
    QApplication::processEvents();
    const auto* command = find<QLabel>(QStringLiteral("commandText"));
    ASSERT_TRUE(command->isVisible());
    // Wrapped over many lines in a card of the grid, and given the height all of them need.
    EXPECT_GT(command->heightForWidth(command->width()), 4 * command->fontMetrics().height());
    EXPECT_GE(command->height(), command->heightForWidth(command->width()));
}

TEST_F(AppDetailCardsTest, AnAddressWithUndefinedVariablesIsNamedAndCannotBeOpened)
{
    AppEntry entry = webApp();
    // WEB_PORT has no default; BASE has the default app.
    entry.url = QStringLiteral("http://localhost:${WEB_PORT}/${BASE:-app}");
    showApp(entry);
    // The default fills BASE, so ${BASE:-app} becomes app, while undefined WEB_PORT stays as
    // written.
    EXPECT_EQ(text(QStringLiteral("addressText")),
              QStringLiteral("http://localhost:${WEB_PORT}/app"));
    // The template label keeps the raw url unchanged.
    EXPECT_EQ(text(QStringLiteral("addressTemplate")), *entry.url);
    EXPECT_EQ(text(QStringLiteral("addressMissing")),
              QStringLiteral("Non definite nei file .env: WEB_PORT"));
    auto* open = find<QAbstractButton>(QStringLiteral("openButton"));
    EXPECT_FALSE(open->isEnabled());
    EXPECT_TRUE(open->toolTip().startsWith(QStringLiteral("Variabili non definite: WEB_PORT.")));
    // The tooltip also shows the default-value syntax as a suggestion.
    EXPECT_TRUE(open->toolTip().contains(QStringLiteral("${WEB_PORT:-3000}")));
    // The shared action is disabled along with the button, so Ctrl+O cannot open the address
    // either.
    EXPECT_FALSE(detail->actions().openAction().isEnabled());

    // Defining it in the app's .env makes the address whole at the next look.
    writeFile(stored.folder + QStringLiteral("/.env"), "WEB_PORT=4321\n");
    // The file is written outside the editors, so the registry is told about the write; the
    // resolution then updates later, which is why the test waits.
    editors.noteExternalWrite(stored.folder + QStringLiteral("/.env"));
    // Dereferencing resolution() is sound here because showApp already waited for it to hold a
    // value, since the entry has a url.
    ASSERT_TRUE(waitForOutput([&] { return detail->resolution()->missing.isEmpty(); }));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("addressMissing"))->isVisible());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("addressText"))
                    ->text()
                    .contains(QStringLiteral("http://localhost:4321/app")));
    EXPECT_TRUE(detail->actions().openAction().isEnabled());
}

TEST_F(AppDetailCardsTest, CtrlOOpensTheAddressInTheAppsBrowser)
{
    // Removed first so that the recorded arguments come only from this run.
    const QString output = DesktopEntries::workFolder() + QStringLiteral("/opened.out");
    QFile::remove(output);
    // The entry's command runs the recorder script with the output path and %u, the desktop-entry
    // field code for a single URL, so the address is what ends up recorded.
    DesktopEntries::install(
        DesktopEntries::systemFolder(), QStringLiteral("recorder"),
        DesktopEntries::webEntry(QStringLiteral("Recorder"), DesktopEntries::recorderScript() + ' '
                                                                 + output + QStringLiteral(" %u")));
    // The catalogue is refreshed for up to 10 s until it lists exactly one browser, the one just
    // installed.
    ASSERT_TRUE(waitUntil(
        [&] {
            browsers.refresh();
            return browsers.browsers().size() == 1;
        },
        10000));
    AppEntry entry = webApp();
    entry.url = QStringLiteral("http://localhost:4321/");
    // The browser is chosen by the desktop entry's id, here recorder.
    entry.browserBundleID = QStringLiteral("recorder");
    showApp(entry);
    // The label names the browser by the entry's display name, not by its id.
    EXPECT_EQ(text(QStringLiteral("addressBrowser")), QStringLiteral("Si apre con Recorder"));
    press(Qt::CTRL | Qt::Key_O);
    EXPECT_EQ(DesktopEntries::recordedArguments(output),
              QStringList{QStringLiteral("http://localhost:4321/")});
}

TEST_F(AppDetailCardsTest, ABrowserThatIsGoneIsSaidSo)
{
    AppEntry entry = webApp();
    entry.url = QStringLiteral("http://localhost:4321/");
    // No desktop entry has this id, so the browser counts as gone.
    entry.browserBundleID = QStringLiteral("org.example.Gone");
    showApp(entry);
    // The unknown id is shown as written, with a note that the default browser is used.
    EXPECT_EQ(
        text(QStringLiteral("addressBrowser")),
        QStringLiteral("Si apre con org.example.Gone (non installato: si usa il predefinito)"));
}

TEST_F(AppDetailCardsTest, MostraNellaCartellaAsksTheFileManager)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                        QStringLiteral("fileManagerStandIn"));
    ASSERT_TRUE(bus.isConnected());
    FileManagerStandIn standIn;
    // ExportAllSlots makes ShowItems callable on the object path the file manager interface uses.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    showApp(webApp());
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("revealFolderButton")), Qt::LeftButton);
    // The D-Bus call arrives asynchronously, so the test waits for the first recorded call.
    ASSERT_TRUE(waitUntil([&] { return !standIn.shown.isEmpty(); }));
    EXPECT_EQ(standIn.shown.first(), QStringList{QUrl::fromLocalFile(stored.folder).toString()});
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fileManagerStandIn"));
}

TEST_F(AppDetailCardsTest, TheEnvironmentTabWaitsForItsEditor)
{
    showApp(webApp());
    auto* picker = find<SegmentedPicker>(QStringLiteral("bottomPicker"));
    // With no environment editor, the picker between log and environment is hidden.
    EXPECT_FALSE(picker->isVisible());
    detail->setBottomTab(AppDetailView::BottomTab::environment);
    // Asking for the environment tab without an editor leaves the log tab selected.
    EXPECT_EQ(detail->bottomTab(), AppDetailView::BottomTab::log);

    auto* editor = new QLabel(QStringLiteral("editor"));
    detail->setEnvironmentEditor(editor);
    EXPECT_TRUE(picker->isVisible());
    // Segment 0 is the log and segment 1 is the environment, as the clicks below show.
    EXPECT_TRUE(picker->segment(0)->isVisible());
    EXPECT_TRUE(picker->segment(1)->isVisible());
    QTest::mouseClick(picker->segment(1), Qt::LeftButton);
    EXPECT_EQ(detail->bottomTab(), AppDetailView::BottomTab::environment);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(detail->logPanel().isVisible());
    QTest::mouseClick(picker->segment(0), Qt::LeftButton);
    EXPECT_TRUE(detail->logPanel().isVisible());
}

} // namespace

#include "AppDetailCardsTest.moc"
