#pragma once

#include "ui/UIContext.h"
#include "ui/main/MainWindow.h"

// The panes and sheets of the complete program's main windows (the detail pane and the app
// form), for the application and for the screenshots, which must show the same windows.
namespace MainWindowParts {

[[nodiscard]] MainWindow::Parts standard(const UIContext& context);

} // namespace MainWindowParts
