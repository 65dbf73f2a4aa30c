#pragma once

#include <QIcon>
#include <QString>

// The program's pictures on the desktop. Each comes from the icon theme first, under the name the
// installed files carry, so that the desktop (or the user's own theme) has the last word; the copy
// built into the program stands in when the theme has none, as when running from the build tree.
namespace ApplicationIcon {

enum class TrayState
{
    // No app running.
    idle,
    // At least one app running or stopping: the mark carries a dot.
    active,
};

// The colour application icon, for windows, dialogs and notifications.
[[nodiscard]] QIcon icon();

// The tray's monochrome mark. Taken from the theme it keeps its "-symbolic" name, which tells the
// panel to paint it in the panel's own text colour, light or dark.
[[nodiscard]] QIcon trayIcon(TrayState state);

// The theme names of the two icons above ("dev.orvane.Deploy", "dev.orvane.Deploy-symbolic",
// "dev.orvane.Deploy-active-symbolic").
[[nodiscard]] QString iconName();
[[nodiscard]] QString trayIconName(TrayState state);

} // namespace ApplicationIcon
