#include "SceneRegistry.h"
#include "SceneStage.h"

#include "env/EnvEditorModel.h"
#include "ui/dialogs/MessageBoxAsker.h"
#include "ui/main/AppDeletion.h"
#include "ui/main/SelectionGuard.h"

#include <QDir>
#include <QMessageBox>

namespace {

QWidget* deletion(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    return MessageBoxAsker::makeBox(AppDeletion::question(apps.webFrontend), nullptr);
}

QWidget* unsavedEdits(SceneStage& stage)
{
    const AppEntry app = stage.addApp(QStringLiteral("API server"), QStringLiteral("npm run dev"),
                                      std::nullopt, "PORT=8080\nDEBUG=1\n");
    EnvEditorModel* model = stage.envEditors().model(
        app.id, {QStringLiteral(".env"), app.folder + QStringLiteral("/.env"), true});
    model->setValue(QStringLiteral("9090"), 0);
    return MessageBoxAsker::makeBox(SelectionGuard::unsavedQuestion({model}), nullptr);
}

// The alert with a real failure of the registry: its file is a folder.
QWidget* errorAlert(SceneStage& stage)
{
    const QString filePath = stage.root() + QStringLiteral("/broken/apps.json");
    QDir().mkpath(filePath);
    AppStore store(filePath);
    const auto loaded = store.load();
    Question question;
    question.message = QStringLiteral("Si è verificato un errore");
    question.informativeText = loaded ? QString() : loaded.error().description();
    question.buttons = {{QStringLiteral("OK"), Question::Button::Role::accept}};
    question.icon = Question::Icon::critical;
    return MessageBoxAsker::makeBox(question, nullptr);
}

} // namespace

ORVANE_SCREENSHOT_SCENE("dialog-delete", deletion);
ORVANE_SCREENSHOT_SCENE("dialog-unsaved-env", unsavedEdits);
ORVANE_SCREENSHOT_SCENE("dialog-error", errorAlert);
