#pragma once

#include "ui/UIContext.h"
#include "ui/main/MainWindowRequests.h"

#include <memory>

class FolderChooser;

// The main window's way to the app form: each request opens a new sheet on the window, which
// deletes itself once closed and reports a save to the window.
namespace AppFormOpening {

[[nodiscard]] AppFormOpener opener(const UIContext& context,
                                   std::shared_ptr<FolderChooser> chooser);

} // namespace AppFormOpening
