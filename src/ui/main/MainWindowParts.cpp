#include "ui/main/MainWindowParts.h"

namespace MainWindowParts {

MainWindow::Parts standard(const UIContext&)
{
    // The detail pane and the form come with their own windows' work; until then the window
    // shows the panel for no selection and offers no form.
    return {};
}

} // namespace MainWindowParts
