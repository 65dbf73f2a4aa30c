#include "ui/main/MainWindowParts.h"

#include "core/AppStore.h"
#include "ui/detail/AppDetailView.h"
#include "ui/form/AppFormOpening.h"
#include "ui/form/FileDialogFolderChooser.h"

#include <algorithm>

namespace MainWindowParts {

namespace {

QWidget* detailPane(const UIContext& context, const QString& appID, MainWindowRequests& window,
                    QWidget* parent)
{
    const QList<AppEntry>& apps = context.store->apps();
    const auto found = std::find_if(apps.cbegin(), apps.cend(),
                                    [&](const AppEntry& entry) { return entry.id == appID; });
    // The window asks only for apps of the registry; an app gone in between shows nothing.
    if (found == apps.cend())
        return new QWidget(parent);
    auto* detail = new AppDetailView(context, *found, parent);
    QObject::connect(detail, &AppDetailView::editRequested, detail,
                     [&window](const AppEntry& entry) { window.editApp(entry.id); });
    QObject::connect(detail, &AppDetailView::deleteRequested, detail,
                     [&window](const AppEntry& entry) { window.deleteApp(entry.id); });
    QObject::connect(detail, &AppDetailView::openFailed, detail,
                     [&window](const QString& message) { window.showError(message); });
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
