#include "SceneRegistry.h"
#include "SceneStage.h"

#include "agents/MCPConfirmationGate.h"
#include "core/PortAlert.h"
#include "env/EnvEditorModel.h"
#include "ui/dialogs/MessageBoxPrompter.h"
#include "ui/main/AppDeletion.h"
#include "ui/main/SelectionGuard.h"

#include <QDir>
#include <QMessageBox>

namespace {

QWidget* deletion(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    return MessageBoxPrompter::makeBox(AppDeletion::prompt(apps.webFrontend), nullptr);
}

QWidget* unsavedEdits(SceneStage& stage)
{
    const AppEntry app = stage.addApp(QStringLiteral("API server"), QStringLiteral("npm run dev"),
                                      std::nullopt, "PORT=8080\nDEBUG=1\n");
    EnvEditorModel* model = stage.envEditors().model(
        app.id, {QStringLiteral(".env"), app.folder + QStringLiteral("/.env"), true});
    model->setValue(QStringLiteral("9090"), 0);
    return MessageBoxPrompter::makeBox(SelectionGuard::unsavedPrompt({model}), nullptr);
}

// The alert with a real failure of the registry: its file is a folder.
QWidget* errorAlert(SceneStage& stage)
{
    const QString filePath = stage.root() + QStringLiteral("/broken/apps.json");
    QDir().mkpath(filePath);
    AppStore store(filePath);
    const auto loaded = store.load();
    const Prompt prompt(QStringLiteral("Si è verificato un errore"),
                        loaded ? QString() : loaded.error().description(), {QStringLiteral("OK")});
    return MessageBoxPrompter::makeBox(prompt, nullptr);
}

// An agent asking to start an app, as the confirmation gate puts it.
QWidget* agentRequest(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    const MCPConfirmation request{QStringLiteral("Claude Code"),
                                  QStringLiteral("avviare «") + apps.api.name + QStringLiteral("»"),
                                  {QStringLiteral("Comando: ") + apps.api.command,
                                   QStringLiteral("Cartella: ") + apps.api.folder},
                                  QStringLiteral("Avvia")};
    return MessageBoxPrompter::makeBox(request.prompt(), nullptr);
}

// The port guard finding the app's port taken by a process that is none of the apps.
QWidget* portTaken(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    const PortOwner owner{48213, 48213, QStringLiteral("node")};
    return MessageBoxPrompter::makeBox(PortAlert::foreignHolder(3000, apps.webFrontend.name, owner),
                                       nullptr);
}

} // namespace

ORVANE_SCREENSHOT_SCENE("dialog-delete", deletion);
ORVANE_SCREENSHOT_SCENE("dialog-unsaved-env", unsavedEdits);
ORVANE_SCREENSHOT_SCENE("dialog-error", errorAlert);
ORVANE_SCREENSHOT_SCENE("dialog-agent-request", agentRequest);
ORVANE_SCREENSHOT_SCENE("dialog-port-taken", portTaken);
