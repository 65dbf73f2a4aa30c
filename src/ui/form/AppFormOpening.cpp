#include "ui/form/AppFormOpening.h"

#include "ui/form/AppFormView.h"
#include "ui/form/FolderChooser.h"

namespace AppFormOpening {

AppFormOpener opener(const UIContext& context, std::shared_ptr<FolderChooser> chooser)
{
    return [context, chooser = std::move(chooser)](const std::optional<AppEntry>& editing,
                                                   MainWindowRequests& window, QWidget* parent) {
        auto* form = new AppFormView(context.store, &context.browsers, chooser, editing, parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
        // The sheet is a child of the window, so the window outlives it.
        QObject::connect(form, &AppFormView::saved, form,
                         [&window](const AppEntry& entry) { window.appSaved(entry); });
        form->open();
    };
}

} // namespace AppFormOpening
