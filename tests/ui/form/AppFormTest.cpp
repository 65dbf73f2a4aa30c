/*
 * Tests AppFormView, the sheet for adding or editing an app: detection from the project folder,
 * which fields a detection may fill, refusals shown under their fields, readiness options,
 * keyboard handling and the main window opening it as a sheet. openForm builds the form with the
 * fixture's store and browsers and an AnsweringChooser, waits until the window is active, and only
 * then starts counting detectionFinished signals. Tests wait for scans with waitForScans, or let
 * the event loop settle when a scan must not happen. Project folders come from the detector's
 * fixtures folder.
 */
#include "../UIFixture.h"

#include "agents/MCPSettings.h"
#include "env/ProjectDetector.h"
#include "ui/components/BrowserPicker.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/form/AppFormFields.h"
#include "ui/form/AppFormOpening.h"
#include "ui/form/AppFormView.h"
#include "ui/form/DetectedCommandRow.h"
#include "ui/form/DetectedCommandsView.h"
#include "ui/form/FolderChooser.h"
#include "ui/form/NotesEdit.h"
#include "ui/form/ReadinessFields.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString fixture(const char* name)
{
    // For example, fixture("flask") is the fixtures folder followed by "/flask".
    return QStringLiteral(ORVANE_DETECTOR_FIXTURES "/") + QString::fromUtf8(name);
}

// Answers the folder chooser with a folder, and remembers where it was asked to start.
class AnsweringChooser : public FolderChooser
{
public:
    void choose(QWidget*, const QString& startFolder,
                std::function<void(const QString& folder)> chosen) override
    {
        // The start folder is recorded before answering, so a chooser left without an answer still
        // shows where it was asked to start.
        startFolders.append(startFolder);
        // Without an answer the callback never runs, and the form receives no folder.
        if (answer)
            chosen(*answer);
    }

    std::optional<QString> answer;
    QStringList startFolders;
};

class AppFormTest : public UIFixture
{
protected:
    AppFormView& openForm(std::optional<AppEntry> editing = std::nullopt)
    {
        // Each call replaces the previous form; the chooser is shared, so its recorded start
        // folders stay across calls.
        form = std::make_unique<AppFormView>(store, &browsers, chooser, std::move(editing));
        form->show();
        form->activateWindow();
        // The form has to be the active window for key clicks and focus changes to reach its
        // widgets.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Created after the form is shown, so it counts only the scans that follow.
        scans = std::make_unique<QSignalSpy>(form.get(), &AppFormView::detectionFinished);
        return *form;
    }

    AppFormFields& fields() { return form->fields(); }

    // The folder field losing the keyboard focus, as when the user tabs away.
    void leaveFolderField()
    {
        // The event goes straight to the folder field and moves no real focus, yet the field
        // reacts as if the user had left it.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(fields().folder(), &out);
    }

    void waitForScans(int count)
    {
        // Needs both enough finished scans and no scan still running, so a scan started after the
        // last counted one is waited for too; the count is printed on failure.
        ASSERT_TRUE(waitUntil([&] { return scans->count() >= count && !form->isDetecting(); }))
            << "scans: " << scans->count();
    }

    // A key pressed in a widget that has the keyboard focus, as the user types it.
    static void press(QWidget* widget, Qt::Key key)
    {
        // Focusing first makes the key arrive where a user's would, with the form's focus handling
        // seeing the same widget.
        widget->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(widget, key);
    }

    // Runs the event loop a little, so that a scan that should not happen would have shown.
    static void settle() { QTest::qWait(100); }

    void setFolderAndLeave(const QString& folder)
    {
        // Text alone does not scan; the focus leaving the field does.
        fields().folder()->setText(folder);
        leaveFolderField();
    }

    [[nodiscard]] QStringList shownCommands() const
    {
        QStringList commands;
        // The rows in the order the list shows them.
        for (const DetectedCommandRow* row : form->fields().detectedCommands()->rows())
            commands.append(row->command().command);
        return commands;
    }

    [[nodiscard]] QStringList checkedCommands() const
    {
        QStringList commands;
        for (const DetectedCommandRow* row : form->fields().detectedCommands()->rows()) {
            if (row->isSelected())
                commands.append(row->command().command);
        }
        return commands;
    }

    std::shared_ptr<AnsweringChooser> chooser = std::make_shared<AnsweringChooser>();
    std::unique_ptr<AppFormView> form;
    std::unique_ptr<QSignalSpy> scans;
};

// Every project fixture: a folder alone fills the name, the first command and the address, and
// the list shows the detector's commands in its order.
class AppFormFixtureDetection : public AppFormTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(AppFormFixtureDetection, FolderAloneFillsTheFormFromTheDetector)
{
    const QString folder = fixture(GetParam());
    // The expected result comes from the detector itself, so each fixture checks that the form
    // shows whatever the detector finds there.
    const ProjectDetection expected = ProjectDetector::detect(folder);
    openForm();

    setFolderAndLeave(folder);
    waitForScans(1);

    ASSERT_TRUE(form->detection().has_value());
    EXPECT_EQ(*form->detection(), expected);
    EXPECT_EQ(fields().name()->text(), expected.name);
    // The first detected command, or an empty field when there is none.
    EXPECT_EQ(fields().command()->text(),
              expected.commands.isEmpty() ? QString() : expected.commands.first().command);
    EXPECT_EQ(fields().url()->text(), expected.url.value_or(QString()));
    QStringList wanted;
    for (const DetectedCommand& command : expected.commands)
        wanted.append(command.command);
    EXPECT_EQ(shownCommands(), wanted);
    // The list is shown even with no commands; its noDetectedCommands caption then says so.
    EXPECT_TRUE(fields().detectedCommands()->isVisible());
    EXPECT_EQ(fields()
                  .detectedCommands()
                  ->findChild<CaptionLabel*>(QStringLiteral("noDetectedCommands"))
                  ->isVisible(),
              expected.commands.isEmpty());
    // Only the first command starts checked, the one copied into the command field.
    if (!expected.commands.isEmpty()) {
        EXPECT_EQ(checkedCommands(), QStringList{expected.commands.first().command});
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AppFormFixtureDetection,
                         testing::Values("vite-pnpm", "next-yarn", "django-venv", "fastapi-uv",
                                         "flask", "streamlit", "makefile", "procfile", "compose",
                                         "readme-only"));

TEST_F(AppFormTest, ViteProjectShowsItsCommandsWithTheirReliability)
{
    openForm();
    setFolderAndLeave(fixture("vite-pnpm"));
    waitForScans(1);

    EXPECT_EQ(fields().name()->text(), QStringLiteral("vite-shop"));
    EXPECT_EQ(fields().command()->text(), QStringLiteral("pnpm run dev"));
    EXPECT_EQ(fields().url()->text(), QStringLiteral("http://localhost:5173"));
    const QList<DetectedCommandRow*>& rows = fields().detectedCommands()->rows();
    // The vite-pnpm fixture yields three commands; the first is shown with high reliability, the
    // second with low.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->toolTip(),
              QStringLiteral("Affidabilità alta. Clic per usare questo comando."));
    EXPECT_EQ(rows[1]->toolTip(),
              QStringLiteral("Affidabilità bassa. Clic per usare questo comando."));

    // The keyboard reaches the rows after the command, then the address; Space chooses a row.
    press(fields().command(), Qt::Key_Tab);
    EXPECT_EQ(form->focusWidget(), rows[0]);
    press(rows[2], Qt::Key_Tab);
    EXPECT_EQ(form->focusWidget(), fields().url());
    // Space on the third row makes its command the form's command.
    press(rows[2], Qt::Key_Space);
    EXPECT_EQ(fields().command()->text(), QStringLiteral("pnpm run lint"));
}

TEST_F(AppFormTest, ClickingAnotherDetectedCommandReplacesTheCommandAndMovesTheCheck)
{
    openForm();
    setFolderAndLeave(fixture("vite-pnpm"));
    waitForScans(1);

    // In this fixture the second row is the build command.
    DetectedCommandRow* build = fields().detectedCommands()->rows().at(1);
    QTest::mouseClick(build, Qt::LeftButton);

    EXPECT_EQ(fields().command()->text(), QStringLiteral("pnpm run build"));
    EXPECT_EQ(checkedCommands(), QStringList{QStringLiteral("pnpm run build")});
    // The check follows the text, whoever types it.
    fields().command()->setText(QStringLiteral("pnpm run lint"));
    EXPECT_EQ(checkedCommands(), QStringList{QStringLiteral("pnpm run lint")});
    fields().command()->setText(QStringLiteral("vite --host"));
    // A command matching no row leaves every row unchecked.
    EXPECT_TRUE(checkedCommands().isEmpty());
}

TEST_F(AppFormTest, LeavingTheFolderFieldTwiceWithTheSameFolderScansOnce)
{
    openForm();
    setFolderAndLeave(fixture("flask"));
    waitForScans(1);
    // The field is left again with the text unchanged.
    leaveFolderField();
    // Spaces around the same folder are the same folder.
    setFolderAndLeave(QStringLiteral("  ") + fixture("flask") + QStringLiteral(" "));
    settle();
    EXPECT_EQ(scans->count(), 1);

    // Return in the folder field follows the same rule.
    press(fields().folder(), Qt::Key_Return);
    settle();
    EXPECT_EQ(scans->count(), 1);

    // "Rileva" always scans.
    QTest::mouseClick(fields().detect(), Qt::LeftButton);
    waitForScans(2);
    EXPECT_EQ(scans->count(), 2);

    // Another folder is scanned.
    setFolderAndLeave(fixture("makefile"));
    waitForScans(3);
    // The new folder's detection replaced the old one.
    EXPECT_EQ(form->detection()->name, QStringLiteral("makefile"));
}

TEST_F(AppFormTest, UserTypedFieldsAreNeverReplacedByADetection)
{
    openForm();
    fields().name()->setText(QStringLiteral("Negozio"));
    fields().command()->setText(QStringLiteral("make serve"));
    setFolderAndLeave(fixture("vite-pnpm"));
    waitForScans(1);

    EXPECT_EQ(fields().name()->text(), QStringLiteral("Negozio"));
    EXPECT_EQ(fields().command()->text(), QStringLiteral("make serve"));
    // Only the untouched address takes the detected value.
    EXPECT_EQ(fields().url()->text(), QStringLiteral("http://localhost:5173"));

    // Not even by "Rileva" on another project.
    fields().url()->setText(QStringLiteral("http://localhost:9000"));
    // The folder is set without leaving the field, so only the click scans.
    fields().folder()->setText(fixture("next-yarn"));
    QTest::mouseClick(fields().detect(), Qt::LeftButton);
    waitForScans(2);
    EXPECT_EQ(fields().name()->text(), QStringLiteral("Negozio"));
    EXPECT_EQ(fields().command()->text(), QStringLiteral("make serve"));
    EXPECT_EQ(fields().url()->text(), QStringLiteral("http://localhost:9000"));
}

TEST_F(AppFormTest, AnotherFolderReplacesWhatTheLastDetectionProposedButNotWhatTheUserChose)
{
    openForm();
    setFolderAndLeave(fixture("vite-pnpm"));
    waitForScans(1);
    // The user keeps the proposed name but picks the build command.
    QTest::mouseClick(fields().detectedCommands()->rows().at(1), Qt::LeftButton);

    setFolderAndLeave(fixture("next-yarn"));
    waitForScans(2);

    // The name and address were the detection's own proposals, so the next detection replaces
    // them.
    EXPECT_EQ(fields().name()->text(), QStringLiteral("next-blog"));
    EXPECT_EQ(fields().url()->text(), QStringLiteral("http://localhost:3000"));
    // The command was chosen by clicking a row, so it is the user's and stays.
    EXPECT_EQ(fields().command()->text(), QStringLiteral("pnpm run build"));
}

TEST_F(AppFormTest, AFolderThatIsNotThereOrIsAFileClearsTheDetectionSilently)
{
    openForm();
    setFolderAndLeave(fixture("flask"));
    waitForScans(1);
    const QString name = fields().name()->text();

    const QString file = fixture("flask") + QStringLiteral("/app.py");
    // A missing folder, then a file inside the flask fixture; each pass clicks Rileva, which scans
    // even these.
    for (const QString& folder : {projects + QStringLiteral("/nowhere"), file}) {
        SCOPED_TRACE(folder.toStdString());
        // Read on each pass, as the count grows by one per pass.
        const int before = static_cast<int>(scans->count());
        fields().folder()->setText(folder);
        QTest::mouseClick(fields().detect(), Qt::LeftButton);
        waitForScans(before + 1);
        EXPECT_FALSE(form->detection().has_value());
        EXPECT_FALSE(fields().detectedCommands()->isVisible());
        // The name filled by the flask detection stays, and no error caption appears.
        EXPECT_EQ(fields().name()->text(), name);
        for (const char* error :
             {"nameError", "folderError", "commandError", "envFilesError", "formError"})
            EXPECT_FALSE(form->findChild<CaptionLabel*>(QString::fromUtf8(error))->isVisible());
    }
}

TEST_F(AppFormTest, RilevaIsDisabledWhileTheFolderIsBlank)
{
    openForm();
    EXPECT_FALSE(fields().detect()->isEnabled());
    fields().folder()->setText(QStringLiteral("   "));
    // Spaces alone count as blank.
    EXPECT_FALSE(fields().detect()->isEnabled());
    fields().folder()->setText(QStringLiteral("~"));
    // A tilde is not blank: it stands for the home folder.
    EXPECT_TRUE(fields().detect()->isEnabled());
}

TEST_F(AppFormTest, TildeIsExpandedBeforeScanning)
{
    // The project lives under the test environment's home folder, so ~/code/shop reaches it only
    // once the tilde is expanded.
    const QString project = environment.home() + QStringLiteral("/code/shop");
    writeFile(project + QStringLiteral("/package.json"),
              R"({"name": "tilde-shop", "scripts": {"dev": "vite"}})");
    openForm();
    setFolderAndLeave(QStringLiteral("~/code/shop"));
    waitForScans(1);
    EXPECT_EQ(fields().name()->text(), QStringLiteral("tilde-shop"));
    // The field keeps what the user typed.
    EXPECT_EQ(fields().folder()->text(), QStringLiteral("~/code/shop"));
}

TEST_F(AppFormTest, ChosenFolderIsScannedAndTheChooserStartsInTheCurrentOne)
{
    openForm();
    chooser->answer = fixture("vite-pnpm");
    QTest::mouseClick(fields().chooseFolder(), Qt::LeftButton);
    waitForScans(1);
    EXPECT_EQ(fields().folder()->text(), fixture("vite-pnpm"));
    EXPECT_EQ(fields().name()->text(), QStringLiteral("vite-shop"));

    fields().folder()->setText(QStringLiteral("~/progetti"));
    chooser->answer.reset();
    QTest::mouseClick(fields().chooseFolder(), Qt::LeftButton);
    // The first choice started from the empty field; the second from ~/progetti, expanded to the
    // home folder.
    EXPECT_EQ(chooser->startFolders,
              (QStringList{QString(), environment.home() + QStringLiteral("/progetti")}));
    // With no answer, the typed folder stays as it was.
    EXPECT_EQ(fields().folder()->text(), QStringLiteral("~/progetti"));
}

TEST_F(AppFormTest, EditingDoesNotScanOnFocusChangesButRilevaDoes)
{
    AppEntry app = addApp(QStringLiteral("Negozio"), QStringLiteral("make serve"));
    openForm(app);
    fields().folder()->setText(fixture("vite-pnpm"));
    leaveFolderField();
    press(fields().folder(), Qt::Key_Return);
    settle();
    // While editing, neither leaving the field nor Return starts a scan, and the list stays
    // hidden.
    EXPECT_EQ(scans->count(), 0);
    EXPECT_FALSE(fields().detectedCommands()->isVisible());

    QTest::mouseClick(fields().detect(), Qt::LeftButton);
    waitForScans(1);
    EXPECT_TRUE(fields().detectedCommands()->isVisible());
    EXPECT_EQ(fields().name()->text(), QStringLiteral("Negozio"));
    EXPECT_EQ(fields().command()->text(), QStringLiteral("make serve"));
    // Rileva fills only the address; the stored name and command stay.
    EXPECT_EQ(fields().url()->text(), QStringLiteral("http://localhost:5173"));
}

// One refusal case: the texts of four fields, the objectName of the caption that must show the
// error, the objectName of the field that must take the focus, and the AppStoreError whose
// description is the caption's text.
struct ErrorCase
{
    const char* what;
    const char* name;
    const char* folder;
    const char* command;
    const char* envFiles;
    const char* errorLabel;
    // The field that takes the keyboard focus.
    const char* field;
    AppStoreError error;
};

// gtest prints each case by its what text instead of its raw bytes.
void PrintTo(const ErrorCase& errorCase, std::ostream* out)
{
    *out << errorCase.what;
}

class AppFormSaveErrors : public AppFormTest, public testing::WithParamInterface<ErrorCase>
{
};

TEST_P(AppFormSaveErrors, RefusalIsShownUnderItsFieldAndTheSheetKeepsEverything)
{
    const ErrorCase& error = GetParam();
    const QString folder =
        QString::fromUtf8(error.folder).replace(QStringLiteral("$FIXTURE"), fixture("flask"));
    openForm();
    QSignalSpy saved(form.get(), &AppFormView::saved);
    fields().name()->setText(QString::fromUtf8(error.name));
    fields().folder()->setText(folder);
    fields().command()->setText(QString::fromUtf8(error.command));
    fields().envFiles()->setText(QString::fromUtf8(error.envFiles));

    // Return in the name field submits the form.
    press(fields().name(), Qt::Key_Return);

    const auto* label = form->findChild<CaptionLabel*>(QString::fromUtf8(error.errorLabel));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), error.error.description());
    ASSERT_NE(form->focusWidget(), nullptr);
    EXPECT_EQ(form->focusWidget()->objectName(), QString::fromUtf8(error.field));
    for (const char* other :
         {"nameError", "folderError", "commandError", "envFilesError", "formError"}) {
        // Every caption except the case's own stays hidden.
        if (QByteArray(other) != error.errorLabel) {
            EXPECT_FALSE(form->findChild<CaptionLabel*>(QString::fromUtf8(other))->isVisible())
                << other;
        }
    }
    // The refused sheet stays open, saves nothing, stores nothing and keeps every text entered.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(store.apps().isEmpty());
    EXPECT_EQ(fields().name()->text(), QString::fromUtf8(error.name));
    EXPECT_EQ(fields().folder()->text(), folder);
    EXPECT_EQ(fields().envFiles()->text(), QString::fromUtf8(error.envFiles));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, AppFormSaveErrors,
    testing::Values(ErrorCase{"empty name", "  ", "$FIXTURE", "python3 app.py", "", "nameError",
                              "nameField", AppStoreError::missingName()},
                    ErrorCase{"empty command", "Flask", "$FIXTURE", "", "", "commandError",
                              "commandField", AppStoreError::missingCommand()},
                    ErrorCase{"empty folder", "Flask", "", "python3 app.py", "", "folderError",
                              "folderField", AppStoreError::missingFolder()},
                    ErrorCase{"relative folder", "Flask", "progetti/flask", "python3 app.py", "",
                              "folderError", "folderField",
                              AppStoreError::folderNotAbsolute(QStringLiteral("progetti/flask"))},
                    ErrorCase{"unsafe env file", "Flask", "$FIXTURE", "python3 app.py",
                              ".env, ../segreti", "envFilesError", "envFilesField",
                              AppStoreError::invalidEnvFile(QStringLiteral("../segreti"))}),
    [](const testing::TestParamInfo<ErrorCase>& param) {
        // gtest test names may contain only letters, digits and underscores, so "empty name"
        // becomes "empty_name".
        std::string name = param.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(AppFormTest, AddingSavesTrustsTheCommandAndCloses)
{
    openForm();
    QSignalSpy saved(form.get(), &AppFormView::saved);
    QSignalSpy finished(form.get(), &QDialog::finished);
    setFolderAndLeave(fixture("flask"));
    waitForScans(1);
    fields().notes()->setPlainText(QStringLiteral("Servizio di prova"));
    // Spaces after a comma, two commas and trailing spaces: the registry trims the pieces and
    // drops the blank one.
    fields().envFiles()->setText(QStringLiteral(".env, config/.env.local ,, ,.env.dev  "));

    // The flask scan filled the name, command and address; only notes and env files were typed.
    QTest::mouseClick(form->findChild<StyledButton*>(QStringLiteral("saveButton")), Qt::LeftButton);

    ASSERT_EQ(saved.count(), 1);
    ASSERT_EQ(store.apps().size(), 1);
    const AppEntry stored = store.apps().first();
    EXPECT_EQ(saved.first().first().value<AppEntry>(), stored);
    EXPECT_EQ(stored.name, QStringLiteral("flask"));
    EXPECT_EQ(stored.command, QStringLiteral("python3 app.py"));
    EXPECT_EQ(stored.url, QStringLiteral("http://localhost:5000"));
    EXPECT_EQ(stored.envFiles,
              (QStringList{QStringLiteral(".env"), QStringLiteral("config/.env.local"),
                           QStringLiteral(".env.dev")}));
    EXPECT_EQ(stored.notes, QStringLiteral("Servizio di prova"));
    EXPECT_FALSE(stored.browserBundleID.has_value());
    // Saving also records the command as trusted for the new app's id.
    EXPECT_EQ(MCPSettings().trustedCommands().value(stored.id), stored.command);
    EXPECT_EQ(finished.count(), 1);
    // Accepted and hidden: the sheet closes once the save succeeds.
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(AppFormTest, EditingSavesTheSameAppWithReturn)
{
    AppEntry app = addApp(QStringLiteral("Negozio"), QStringLiteral("make serve"),
                          QStringLiteral("http://localhost:${PORT}"));
    app.envFiles = {QStringLiteral(".env"), QStringLiteral(".env.local")};
    app.browserBundleID = QStringLiteral("browser-gone.desktop");
    // The browser id names no installed browser, so the form must show it without finding it among
    // the known ones.
    ASSERT_TRUE(store.update(app).has_value());
    addApp(QStringLiteral("Altro"));
    openForm(app);
    // The list of env files is shown joined by ", ".
    EXPECT_EQ(fields().envFiles()->text(), QStringLiteral(".env, .env.local"));
    EXPECT_EQ(fields().url()->text(), QStringLiteral("http://localhost:${PORT}"));
    // A browser that is no longer installed stays shown and chosen.
    EXPECT_EQ(fields().browser()->currentText(),
              QStringLiteral("browser-gone.desktop (non installato)"));
    EXPECT_EQ(form->findChild<StyledButton*>(QStringLiteral("saveButton"))->text(),
              QStringLiteral("Salva"));
    QSignalSpy saved(form.get(), &AppFormView::saved);

    fields().name()->setText(QStringLiteral("Negozio online"));
    fields().command()->setText(QStringLiteral("make dev"));
    // Return in the command field saves as well.
    press(fields().command(), Qt::Key_Return);

    ASSERT_EQ(saved.count(), 1);
    ASSERT_EQ(store.apps().size(), 2);
    const AppEntry stored = *store.find(app.id);
    EXPECT_EQ(stored.name, QStringLiteral("Negozio online"));
    EXPECT_EQ(stored.command, QStringLiteral("make dev"));
    EXPECT_EQ(stored.envFiles, app.envFiles);
    EXPECT_EQ(stored.browserBundleID, app.browserBundleID);
    // The edited app keeps its place, first in the store, and its id.
    EXPECT_EQ(store.apps().first().id, app.id);
    EXPECT_EQ(saved.first().first().value<AppEntry>().id, app.id);
    // The trusted command follows the edited command.
    EXPECT_EQ(MCPSettings().trustedCommands().value(app.id), QStringLiteral("make dev"));
}

TEST_F(AppFormTest, ReadinessIsEditedFromTheKeyboardAndKeptWithTheOtherFields)
{
    AppEntry app = addApp(QStringLiteral("Negozio"));
    // A log text readiness: pattern "ready in", timeout 60 seconds.
    app.readiness = {AppReadiness::Kind::output, {}, QStringLiteral("ready in"), 60};
    ASSERT_TRUE(store.update(app).has_value());
    openForm(app);
    ReadinessFields& readinessRow = *fields().readiness();
    EXPECT_EQ(readinessRow.kind()->currentText(), QStringLiteral("Il log contiene un testo"));
    EXPECT_TRUE(readinessRow.target()->isVisible());
    EXPECT_EQ(readinessRow.target()->text(), QStringLiteral("ready in"));
    EXPECT_EQ(readinessRow.timeout()->value(), 60);

    // To "Un indirizzo risponde" with the keyboard: the pattern is kept aside, not lost.
    readinessRow.kind()->setFocus();
    // Up picks the previous kind in the combo box, the address probe, and the target field is
    // relabelled for an address.
    QTest::keyClick(readinessRow.kind(), Qt::Key_Up);
    EXPECT_EQ(readinessRow.kind()->currentText(), QStringLiteral("Un indirizzo risponde"));
    EXPECT_EQ(readinessRow.target()->accessibleName(), QStringLiteral("Indirizzo da provare"));
    readinessRow.target()->setFocus();
    QTest::keyClicks(readinessRow.target(), QStringLiteral("http://example.com/health"));
    press(fields().name(), Qt::Key_Return);

    // A probe never goes to another computer: refused under its row.
    const auto* error = form->findChild<CaptionLabel*>(QStringLiteral("readinessError"));
    ASSERT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("L'indirizzo da provare")));
    // The refused save left the stored pattern as it was.
    EXPECT_EQ(store.find(app.id)->readiness.pattern, QStringLiteral("ready in"));

    readinessRow.target()->clear();
    QTest::keyClicks(readinessRow.target(), QStringLiteral("http://localhost:3000/health"));
    press(fields().name(), Qt::Key_Return);
    // The local address is saved with the url kind, and the timeout stays at 60.
    EXPECT_EQ(
        store.find(app.id)->readiness,
        (AppReadiness{
            AppReadiness::Kind::url, QStringLiteral("http://localhost:3000/health"), {}, 60}));
}

TEST_F(AppFormTest, ANewAppKeepsTheDefaultReadinessWithoutAClick)
{
    openForm();
    // Folded away: the common form is what it was.
    EXPECT_FALSE(fields().readiness()->isVisible());
    EXPECT_TRUE(fields().readiness()->readiness().isDefault());

    // Unfolded from the keyboard, it shows the default, and the address or text only when the
    // kind needs one.
    press(fields().startOptions(), Qt::Key_Space);
    ASSERT_TRUE(fields().readiness()->isVisible());
    EXPECT_EQ(fields().readiness()->kind()->currentText(),
              QStringLiteral("Risponde sulla sua porta"));
    // The default kind needs neither an address nor a text, so the target field stays hidden.
    EXPECT_FALSE(fields().readiness()->target()->isVisible());
    EXPECT_EQ(fields().readiness()->timeout()->value(), AppReadiness::defaultTimeoutSeconds);
}

TEST_F(AppFormTest, EditingAnAppThatIsGoneShowsTheRefusalUnderTheLastField)
{
    AppEntry app = addApp(QStringLiteral("Negozio"));
    openForm(app);
    // The app is removed behind the open form, so the save finds nothing to update.
    ASSERT_TRUE(store.remove(app.id).has_value());

    press(fields().name(), Qt::Key_Return);

    const auto* label = form->findChild<CaptionLabel*>(QStringLiteral("formError"));
    EXPECT_TRUE(label->isVisible());
    // The refusal names the missing app's id.
    EXPECT_EQ(label->text(), QStringLiteral("Applicativo non trovato: ") + app.id);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(AppFormTest, EscapeClosesWithoutSaving)
{
    openForm();
    QSignalSpy saved(form.get(), &AppFormView::saved);
    fields().name()->setText(QStringLiteral("Flask"));
    fields().folder()->setText(fixture("flask"));
    fields().command()->setText(QStringLiteral("python3 app.py"));

    // Escape rejects the dialog: nothing is saved and no command is trusted.
    press(fields().command(), Qt::Key_Escape);

    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(store.apps().isEmpty());
    EXPECT_TRUE(MCPSettings().trustedCommands().isEmpty());
}

TEST_F(AppFormTest, ReturnOnAFocusedButtonPressesThatButton)
{
    openForm();
    fields().name()->setText(QStringLiteral("Flask"));
    fields().folder()->setText(fixture("flask"));
    fields().command()->setText(QStringLiteral("python3 app.py"));
    auto* cancel = form->findChild<StyledButton*>(QStringLiteral("cancelButton"));

    // Return goes to the focused Cancel button, not to the form's save.
    press(cancel, Qt::Key_Return);

    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(store.apps().isEmpty());
}

TEST_F(AppFormTest, ScanFinishingAfterTheFormIsGoneIsDropped)
{
    openForm();
    setFolderAndLeave(fixture("next-yarn"));
    // The scan of next-yarn is still running when the form is destroyed.
    form.reset();
    // The scan's continuation finds the form gone.
    settle();
    // The test passes if the dropped continuation neither crashes nor fails an expectation.
    SUCCEED();
}

TEST_F(AppFormTest, NotesGrowFromThreeToSixLines)
{
    openForm();
    NotesEdit* notes = fields().notes();
    // The empty notes are three lines high.
    const int three = notes->height();
    notes->setPlainText(QStringLiteral("1\n2\n3\n4"));
    const int four = notes->height();
    notes->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    const int many = notes->height();
    notes->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    EXPECT_GT(four, three);
    // Nine lines are capped at the same height as six.
    EXPECT_EQ(many, notes->height());
    // Six lines minus three lines is three line spacings, the growth from the minimum to the cap.
    EXPECT_EQ(many - three, 3 * notes->fontMetrics().lineSpacing());
}

// The main window opens the form as its sheet and selects the app it saved.
TEST_F(AppFormTest, MainWindowOpensTheSheetAndSelectsTheSavedApp)
{
    MainWindow::Parts parts;
    // The form part is built from the fixture's context and the same answering chooser.
    parts.form = AppFormOpening::opener(context(), chooser);
    MainWindow& main = openWindow(std::move(parts));
    QAction* add = main.findChild<QAction*>(QStringLiteral("addAppAction"));
    ASSERT_TRUE(add->isEnabled());

    add->trigger();
    auto* sheet = main.findChild<AppFormView*>(QStringLiteral("appForm"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Window-modal: the sheet blocks only its main window.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Nuovo applicativo"));
    EXPECT_GE(sheet->width(), AppFormView::minimumWidth);
    EXPECT_GE(sheet->height(), AppFormView::minimumHeight);

    // Becomes null once the sheet is deleted after saving, which the test then waits for.
    const QPointer<AppFormView> guarded(sheet);
    sheet->fields().folder()->setText(fixture("flask"));
    QTest::mouseClick(sheet->fields().detect(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet->detection().has_value(); }));
    // The key click needs the sheet active again after the scan.
    EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
    sheet->fields().name()->setFocus();
    QTest::keyClick(sheet->fields().name(), Qt::Key_Return);

    ASSERT_EQ(store.apps().size(), 1);
    EXPECT_TRUE(waitUntil([&] { return guarded.isNull(); }));
    // The main window selects the row of the app the sheet saved.
    EXPECT_EQ(selectedRow(), store.apps().first().id);
}

} // namespace
