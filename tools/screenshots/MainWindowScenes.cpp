/*
 * Registers six scenes of the main window: the window empty, with the demo apps, filtered to some
 * rows or to none, the sidebar list alone with a selected row, and an app's context menu. Each
 * scene builds its widget over the stage's context and returns it to the program, which owns it.
 * Scenes that show open buttons first wait, through the stage's event loop, until the list model
 * has resolved every address that an app declares. The stage must have started the demo apps
 * before any wait on addresses can succeed.
 */
#include "SceneRegistry.h"
#include "SceneStage.h"

#include "ui/main/AppContextMenu.h"
#include "ui/main/AppListModel.h"
#include "ui/main/AppListView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowParts.h"

#include <QLineEdit>
#include <QMenu>

namespace {

MainWindow* window(SceneStage& stage)
{
    auto* window = new MainWindow(stage.context(), MainWindowParts::standard(stage.context()));
    // The program deletes the window through its own pointer, so a close must not delete it as
    // well.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    return window;
}

// Every row's address resolved, so that the rows show their open buttons.
void awaitAddresses(SceneStage& stage, MainWindow* shown)
{
    AppListModel* model = shown->listView()->model();
    // Capturing by reference is fine here because waitUntil runs the lambda only before it
    // returns.
    stage.waitUntil(
        [&] {
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row);
                const AppEntry entry = index.data(AppListModel::EntryRole).value<AppEntry>();
                // Only apps that declare a url need a resolution, so an app without an address
                // never holds up the wait.
                if (entry.url && !model->resolution(entry.id))
                    return false;
            }
            return true;
        },
        "every address resolved");
}

// No demo apps are added, so the store under this stage's folder stays empty.
QWidget* emptyWindow(SceneStage& stage)
{
    return window(stage);
}

// The picture of the program: its apps in every state and, once the window has a detail pane, the
// running one selected with its log.
QWidget* windowWithApps(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    MainWindow* shown = window(stage);
    // The parts are built again only to ask whether this window has a detail pane; without one
    // there is nothing to select.
    if (MainWindowParts::standard(stage.context()).detailPane)
        shown->selectApp(apps.webFrontend.id);
    awaitAddresses(stage, shown);
    return shown;
}

QWidget* filteredWindow(SceneStage& stage)
{
    stage.addDemoApps();
    MainWindow* shown = window(stage);
    shown->listView()->filterField()->setText(QStringLiteral("web"));
    awaitAddresses(stage, shown);
    return shown;
}

QWidget* windowWithoutResults(SceneStage& stage)
{
    stage.addDemoApps();
    MainWindow* shown = window(stage);
    // Unlike filteredWindow, this scene does not wait for addresses.
    shown->listView()->filterField()->setText(QStringLiteral("pagamenti"));
    return shown;
}

// The sidebar alone, with a selected row, as the detail pane is pictured by its own scenes.
QWidget* selectedRow(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    auto* list = new AppListView(stage.context());
    // Shown alone, the list has no window around it to size it, so it gets a fixed size.
    list->resize(340, 420);
    list->setSelectedID(apps.webFrontend.id);
    list->show();
    // Waits on the list's own model, and only for the selected app's address.
    stage.waitUntil([&] { return list->model()->resolution(apps.webFrontend.id).has_value(); },
                    "the address of the selected app");
    return list;
}

QWidget* contextMenu(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    AppAddresses& addresses = stage.addresses();
    // The menu is built with the app's address, so it waits for the stage's AppAddresses to
    // resolve it first.
    stage.waitUntil([&] { return addresses.address(apps.webFrontend.id).has_value(); },
                    "the address of the running app");
    // The menu is returned unshown, as the registry asks of popups; take() sizes it to its
    // content. The process lookup relies on addDemoApps having started the web frontend.
    return AppContextMenu::build(stage.context(), apps.webFrontend,
                                 stage.processManager().process(apps.webFrontend.id)->status(),
                                 addresses.address(apps.webFrontend.id), {}, nullptr);
}

} // namespace

// Each name becomes the stem of two files, for example main-empty-light.png and
// main-empty-dark.png.
ORVANE_SCREENSHOT_SCENE("main-empty", emptyWindow);
ORVANE_SCREENSHOT_SCENE("main-window", windowWithApps);
ORVANE_SCREENSHOT_SCENE("main-filter", filteredWindow);
ORVANE_SCREENSHOT_SCENE("main-filter-no-results", windowWithoutResults);
ORVANE_SCREENSHOT_SCENE("app-list-selected", selectedRow);
ORVANE_SCREENSHOT_SCENE("app-context-menu", contextMenu);
