#pragma once

#include "core/AppEntry.h"
#include "core/AppProcess.h"
#include "env/URLResolution.h"

#include <functional>
#include <optional>

class QMenu;
class QWidget;
struct UIContext;

// The context menu of an app's row: start, stop, restart; open in the browser and "Apri con" when
// the address resolves; edit; delete.
namespace AppContextMenu {

struct Requests
{
    std::function<void(const AppEntry&)> edit;
    std::function<void(const AppEntry&)> remove;
    std::function<void(const QString& message)> showError;
    // Whether the app form can be opened here.
    bool canEdit = true;
};

[[nodiscard]] QMenu* build(const UIContext& context, const AppEntry& entry,
                           AppProcess::Status status,
                           const std::optional<URLResolution>& resolution, const Requests& requests,
                           QWidget* parent);

} // namespace AppContextMenu
