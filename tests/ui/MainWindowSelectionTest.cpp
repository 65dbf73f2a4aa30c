/*
 * Tests the selection guard, which asks about unsaved .env edits before the list's selection moves
 * to another app. The parameterised test tries each answer, and the other tests cover moving with
 * no edits, a save that fails, a move asked for through the router, and the detail stack switching
 * panes. Edits go through envEditors sessions, so the guard sees them without the editor on
 * screen. The scripted prompter keeps each question pending until the test answers it.
 */
#include "env/EnvDiscovery.h"
#include "env/EnvEditorModel.h"
#include "ui/main/AppListView.h"
#include "ui/main/SelectionGuard.h"

#include "UIFixture.h"

#include <QStackedWidget>

#include <cerrno>
#include <cstring>

namespace {

struct AnswerCase
{
    const char* name;
    ScriptedPrompter::Reply answer;
    bool moves;
    QByteArray envAfter;
    QByteArray localAfter;
    bool editsKept;
};

class SelectionAnswers : public UIFixture, public testing::WithParamInterface<AnswerCase>
{
};

// Two files of the selected app edited, then another app chosen in the list.
TEST_P(SelectionAnswers, AnUnsavedEditAsksBeforeTheSelectionMoves)
{
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper, std::nullopt, "PORT=3000\n");
    // A second file for the same app, so the question has two names to list.
    writeFile(web.folder + QStringLiteral("/.env.local"), "DEBUG=0\n");
    const AppEntry api = addApp(QStringLiteral("Api"));
    openWindow();
    clickRow(web.id);
    ASSERT_EQ(window->selectionGuard().selection(), web.id);

    // The files come in name order: .env at 0 and .env.local at 1, as the expected PORT and DEBUG
    // contents confirm.
    const QList<EditableEnvFile> files = editableEnvFiles(web);
    ASSERT_EQ(files.size(), 2);
    // Edited in the order opposite to their names, which the question lists sorted.
    EnvEditorModel* local = envEditors.model(web.id, files.at(1));
    EnvEditorModel* env = envEditors.model(web.id, files.at(0));
    // Each edit changes row 0 of its file: DEBUG to 1 and PORT to 4000.
    local->setValue(QStringLiteral("1"), 0);
    env->setValue(QStringLiteral("4000"), 0);

    clickRow(api.id);
    ASSERT_EQ(prompter->pendingCount(), 1);
    const Prompt& question = prompter->pending(0);
    EXPECT_EQ(question.message, "Salvare le modifiche ai file .env?");
    EXPECT_EQ(question.informativeText, "Ci sono modifiche non salvate in .env, .env.local.");
    EXPECT_EQ(question.buttons, (QStringList{"Salva", "Non salvare", "Annulla"}));
    // Salva at index 0 is the default; Non salvare at index 1 is marked destructive.
    EXPECT_EQ(question.defaultButton, 0);
    EXPECT_EQ(question.destructiveButton, 1);
    EXPECT_EQ(question.window, window.get());
    // While the question is on screen the old app stays selected, in the list too.
    EXPECT_EQ(window->selectionGuard().selection(), web.id);
    // The outer optional says that a move is waiting; the inner one holds its target, here the Api
    // app.
    EXPECT_EQ(window->selectionGuard().pending(), std::optional<std::optional<QString>>(api.id));
    EXPECT_EQ(selectedRow(), web.id);

    // Salva writes both files and moves; Non salvare drops the edits and moves; Annulla and a
    // dismissed question keep both the selection and the edits.
    prompter->answer(0, GetParam().answer);
    EXPECT_EQ(window->selectionGuard().selection(), GetParam().moves ? api.id : web.id);
    EXPECT_EQ(selectedRow(), GetParam().moves ? api.id : web.id);
    EXPECT_FALSE(window->selectionGuard().pending().has_value());
    EXPECT_EQ(readFile(web.folder + QStringLiteral("/.env")), GetParam().envAfter);
    EXPECT_EQ(readFile(web.folder + QStringLiteral("/.env.local")), GetParam().localAfter);
    EXPECT_EQ(env->hasUnsavedChanges(), GetParam().editsKept);
    EXPECT_EQ(local->hasUnsavedChanges(), GetParam().editsKept);
}

INSTANTIATE_TEST_SUITE_P(Answers, SelectionAnswers,
                         testing::Values(AnswerCase{"Save", QStringLiteral("Salva"), true,
                                                    "PORT=4000\n", "DEBUG=1\n", false},
                                         AnswerCase{"DoNotSave", QStringLiteral("Non salvare"),
                                                    true, "PORT=3000\n", "DEBUG=0\n", false},
                                         AnswerCase{"Cancel", QStringLiteral("Annulla"), false,
                                                    "PORT=3000\n", "DEBUG=0\n", true},
                                         AnswerCase{"Dismissed", ScriptedPrompter::Dismissal{},
                                                    false, "PORT=3000\n", "DEBUG=0\n", true}),
                         [](const testing::TestParamInfo<AnswerCase>& param) {
                             return std::string(param.param.name);
                         });

class Selection : public UIFixture
{
};

TEST_F(Selection, MovesWithoutAskingWhenNothingIsUnsaved)
{
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper, std::nullopt, "PORT=3000\n");
    const AppEntry api = addApp(QStringLiteral("Api"));
    openWindow();
    clickRow(web.id);
    // A session that was opened but not changed asks nothing.
    static_cast<void>(envEditors.model(web.id, editableEnvFiles(web).first()));
    clickRow(api.id);
    EXPECT_TRUE(prompter->asked().isEmpty());
    EXPECT_EQ(window->selectionGuard().selection(), api.id);
}

TEST_F(Selection, ASaveThatFailsOnTheWayOutIsReportedAndKeepsTheEdits)
{
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper, std::nullopt, "PORT=3000\n");
    const AppEntry api = addApp(QStringLiteral("Api"));
    openWindow();
    clickRow(web.id);
    EnvEditorModel* env = envEditors.model(web.id, editableEnvFiles(web).first());
    env->setValue(QStringLiteral("4000"), 0);
    // No backup can be made where a plain file stands in for the app's backup folder, and
    // nothing is written without one: a write error that does not depend on who runs the test.
    const QString blocker = envEditors.backupRoot() + QLatin1Char('/') + web.id;
    writeFile(blocker, "not a folder");

    clickRow(api.id);
    ASSERT_EQ(prompter->pendingCount(), 1);
    prompter->answer(0, QStringLiteral("Salva"));

    // The failed save does not stop the move; the failure is reported afterwards and the edit
    // stays in its session.
    EXPECT_EQ(window->selectionGuard().selection(), api.id);
    ASSERT_EQ(prompter->pendingCount(), 1);
    const Prompt& alert = prompter->pending(0);
    EXPECT_EQ(alert.message, "Impossibile salvare");
    EXPECT_EQ(alert.informativeText, QStringLiteral(".env: Impossibile salvare il file: ")
                                         + QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(alert.window, window.get());
    EXPECT_TRUE(env->hasUnsavedChanges());
    EXPECT_EQ(readFile(web.folder + QStringLiteral("/.env")), "PORT=3000\n");
    prompter->answer(0, QStringLiteral("OK"));
}

TEST_F(Selection, TheRoutersPendingSelectionGoesThroughTheGuard)
{
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper, std::nullopt, "PORT=3000\n");
    const AppEntry api = addApp(QStringLiteral("Api"));
    // Asked for before the window was there: taken when it is first shown.
    router.show(web.id);
    openWindow();
    EXPECT_EQ(window->selectionGuard().selection(), web.id);
    EXPECT_FALSE(router.pendingSelection().has_value());
    EXPECT_EQ(selectedRow(), web.id);

    // With an unsaved edit, a move through the router asks the same question as a click in the
    // list.
    envEditors.model(web.id, editableEnvFiles(web).first())->setValue(QStringLiteral("1"), 0);
    router.show(api.id);
    ASSERT_EQ(prompter->pendingCount(), 1);
    prompter->answer(0, QStringLiteral("Non salvare"));
    EXPECT_EQ(window->selectionGuard().selection(), api.id);
    EXPECT_EQ(selectedRow(), api.id);
}

TEST_F(Selection, TheDetailShowsThePanelForNoSelectionUntilAPaneIsGiven)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    int made = 0;
    MainWindow::Parts parts;
    // The pane factory counts its calls and names each pane after its app id, so the test can tell
    // which pane is shown and how often one was built.
    parts.detailPane = [&made](const QString& appID, MainWindowRequests&, QWidget* parent) {
        ++made;
        auto* pane = new QWidget(parent);
        pane->setObjectName(QStringLiteral("pane-") + appID);
        return pane;
    };
    openWindow(std::move(parts));
    auto* stack = window->findChild<QStackedWidget*>(QStringLiteral("detailStack"));
    ASSERT_NE(stack, nullptr);
    // Before any selection, the stack shows the emptySelection panel.
    EXPECT_EQ(stack->currentWidget()->objectName(), "emptySelection");

    clickRow(web.id);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("pane-") + web.id);
    // An edit of the same app keeps its pane; its removal brings the panel back.
    AppEntry renamed = web;
    renamed.name = QStringLiteral("Web nuovo");
    // Renaming keeps the same id, so the existing pane stays and the factory is still called only
    // once.
    ASSERT_TRUE(store.update(renamed).has_value());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("pane-") + web.id);
    // Removing the selected app clears the selection, and the stack returns to the emptySelection
    // panel.
    ASSERT_TRUE(store.remove(web.id).has_value());
    EXPECT_EQ(stack->currentWidget()->objectName(), "emptySelection");
}

} // namespace
