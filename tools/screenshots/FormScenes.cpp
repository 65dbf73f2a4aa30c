#include "SceneRegistry.h"
#include "SceneStage.h"

#include "ui/form/AppFormFields.h"
#include "ui/form/AppFormView.h"
#include "ui/form/FileDialogFolderChooser.h"

#include <QLineEdit>

namespace {

AppFormView* form(SceneStage& stage, std::optional<AppEntry> editing)
{
    auto* view = new AppFormView(stage.store(), &stage.browsers(),
                                 std::make_shared<FileDialogFolderChooser>(), std::move(editing));
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    return view;
}

// Adding an app from a project folder alone: the detector's commands listed, the first one
// chosen, the name and the address proposed.
QWidget* addingWithDetection(SceneStage& stage)
{
    AppFormView* view = form(stage, std::nullopt);
    view->fields().folder()->setText(QStringLiteral(ORVANE_PROJECT_FIXTURES "/next-yarn"));
    view->detect();
    stage.waitUntil([view] { return view->detection().has_value(); }, "the folder scanned");
    return view;
}

// Editing an app after the registry refused the save: its message under the field.
QWidget* editingWithError(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    AppEntry app = apps.api;
    app.notes = QStringLiteral("Avviare prima il database.\nPorta da SERVER_PORT nel file .env.");
    AppFormView* view = form(stage, app);
    view->fields().command()->clear();
    view->save();
    return view;
}

// Editing an app that is ready at a line of its output: the start options unfolded.
QWidget* editingStartOptions(SceneStage& stage)
{
    AppEntry app = stage.addDemoApps().webFrontend;
    app.readiness = {AppReadiness::Kind::output, {}, QStringLiteral("ready in * ms"), 60};
    return form(stage, app);
}

} // namespace

ORVANE_SCREENSHOT_SCENE("form-add-detected", addingWithDetection);
ORVANE_SCREENSHOT_SCENE("form-edit-start-options", editingStartOptions);
ORVANE_SCREENSHOT_SCENE("form-edit-error", editingWithError);
