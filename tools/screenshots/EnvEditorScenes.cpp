#include "SceneRegistry.h"
#include "SceneStage.h"

#include "core/HeadlessPrompter.h"
#include "env/EnvEditorModel.h"
#include "ui/dialogs/MessageBoxPrompter.h"
#include "ui/envedit/EnvEditorQuestions.h"
#include "ui/envedit/EnvEditorView.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableModel.h"
#include "ui/style/GlassBackdrop.h"

#include <QFile>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// The user of a picture: every question goes away unanswered at once, as when the alert is
// closed, so that what stays on screen is the view itself.
HeadlessPrompter closingPrompter;

// A .env with something of everything the table shows.
constexpr char mixedFile[] = "# Server\n"
                             "PORT=3000\n"
                             "HOST=localhost\n"
                             "\n"
                             "# Secrets: never commit them\n"
                             "API_SECRET_KEY=sk_live_51HfV2kLmN0pQrStUv\n"
                             "DATABASE_URL=\"postgres://shop:pw@localhost:5432/shop\"\n"
                             "PRIVATE_CERT=\"-----BEGIN CERTIFICATE-----\n"
                             "MIIBszCCAVmgAwIBAgIUQ2b9\n"
                             "-----END CERTIFICATE-----\"\n"
                             "this line is not a variable\n"
                             "PORT=4000\n"
                             "LOG_LEVEL=debug\n";

// The editor of an app whose .env holds `bytes`, on the window's backdrop at a detail pane's size.
struct Editor
{
    QWidget* window;
    EnvEditorView* view;
};

Editor editor(SceneStage& stage, const QByteArray& bytes)
{
    const AppEntry app = stage.addApp(QStringLiteral("Negozio"), QStringLiteral("npm run dev"),
                                      QStringLiteral("http://localhost:${PORT}"), bytes);
    auto* window = new GlassBackdrop;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* view = new EnvEditorView(stage.envEditors(), closingPrompter, app, window);
    layout->addWidget(view);
    window->resize(760, 560);
    return {window, view};
}

int rowOf(const EnvTableModel& model, const QString& key)
{
    int row = 0;
    while (row < model.rowCount() && model.key(row) != key)
        ++row;
    if (row == model.rowCount())
        qFatal("No row for %s", qPrintable(key));
    return row;
}

// Comments, blank lines, a duplicate, a masked secret, a multi-line value, an unparsed line.
QWidget* envEditor(SceneStage& stage)
{
    return editor(stage, mixedFile).window;
}

// The secret shown, and edits waiting to be saved: a changed value, a variable marked for
// deletion and a new one.
QWidget* envEditorPending(SceneStage& stage)
{
    const Editor scene = editor(stage, mixedFile);
    EnvTableModel& model = scene.view->table().model();
    model.setRevealed(rowOf(model, QStringLiteral("API_SECRET_KEY")), true);
    EnvEditorModel* session = scene.view->session();
    session->setValue(QStringLiteral("8080"), rowOf(model, QStringLiteral("PORT")));
    model.setMarkedDeleted(rowOf(model, QStringLiteral("LOG_LEVEL")), true);
    if (!session->addVariable(QStringLiteral("REDIS_URL"),
                              QStringLiteral("redis://localhost:6379")))
        qFatal("Cannot add a variable to the scene's file");
    return scene.window;
}

// Another program changed the file while edits wait: the banner offers the way out.
QWidget* envEditorConflict(SceneStage& stage)
{
    const Editor scene = editor(stage, "PORT=3000\nHOST=localhost\n");
    EnvEditorModel* session = scene.view->session();
    session->setValue(QStringLiteral("3001"), 0);
    QFile file(session->file().url);
    if (!file.open(QIODevice::WriteOnly) || file.write("PORT=5000\nHOST=0.0.0.0\n") < 0)
        qFatal("Cannot change the scene's file");
    file.close();
    stage.waitUntil([session] { return session->changedOnDisk(); }, "the change on disk");
    return scene.window;
}

QWidget* conflictAlert(SceneStage&)
{
    return MessageBoxPrompter::makeBox(EnvEditorQuestions::conflictPrompt(QStringLiteral(".env")),
                                       nullptr);
}

} // namespace

ORVANE_SCREENSHOT_SCENE("env-editor", envEditor);
ORVANE_SCREENSHOT_SCENE("env-editor-pending", envEditorPending);
ORVANE_SCREENSHOT_SCENE("env-editor-conflict", envEditorConflict);
ORVANE_SCREENSHOT_SCENE("dialog-env-conflict", conflictAlert);
