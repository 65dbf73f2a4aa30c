#include "ui/main/MainWindowParts.h"

#include "core/AppStore.h"
#include "env/EnvEditorRegistry.h"
#include "ui/detail/AppDetailView.h"
#include "ui/envedit/EnvEditorView.h"
#include "ui/form/AppFormOpening.h"
#include "ui/form/FileDialogFolderChooser.h"

namespace MainWindowParts {

namespace {

// The "Ambiente" tab: the app's .env files through the registry's editing sessions, shared with
// every other window and with the agents.
EnvEditorView* environmentEditor(const UIContext& context, const AppEntry& entry,
                                 Prompter& prompter, AppDetailView* detail)
{
    auto* editor = new EnvEditorView(context.envEditors, prompter, entry);
    QObject::connect(editor, &EnvEditorView::saved, detail, &AppDetailView::envFileSaved);
    // A changed configuration may list other files.
    QObject::connect(&context.store, &AppStore::appsChanged, editor,
                     [store = &context.store, editor, appID = entry.id] {
                         if (const std::optional<AppEntry> app = store->find(appID))
                             editor->setEntry(*app);
                     });
    return editor;
}

QWidget* detailPane(const UIContext& context, const QString& appID, MainWindowRequests& window,
                    QWidget* parent)
{
    const std::optional<AppEntry> found = context.store.find(appID);
    // The window asks only for apps of the registry; an app gone in between shows nothing.
    if (!found)
        return new QWidget(parent);
    auto* detail = new AppDetailView(context, *found, parent);
    QObject::connect(detail, &AppDetailView::editRequested, detail,
                     [&window](const AppEntry& entry) { window.editApp(entry.id); });
    QObject::connect(detail, &AppDetailView::deleteRequested, detail,
                     [&window](const AppEntry& entry) { window.deleteApp(entry.id); });
    QObject::connect(detail, &AppDetailView::openFailed, detail,
                     [&window](const QString& message) { window.showError(message); });
    detail->setEnvironmentEditor(environmentEditor(context, *found, window.prompter(), detail));
    return detail;
}

} // namespace

MainWindow::Parts standard(const UIContext& context)
{
    MainWindow::Parts parts;
    parts.detailPane = [context](const QString& appID, MainWindowRequests& window,
                                 QWidget* parent) {
        return detailPane(context, appID, window, parent);
    };
    parts.form = AppFormOpening::opener(context, std::make_shared<FileDialogFolderChooser>());
    return parts;
}

} // namespace MainWindowParts
