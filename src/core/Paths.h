#pragma once

#include <QString>

// Every location the program uses, derived from HOME and the XDG_* variables at the moment of
// the call, so that a test (or a relay started with a stripped environment) gets the right
// answer without any cached state.
namespace Paths {

QString home();
// $XDG_DATA_HOME/Brevant (default ~/.local/share/Brevant).
QString dataFolder();
QString appsFile();
QString runningFile();
QString activityFile();
QString envBackupRoot();
// The lock that keeps a second copy of the program off the data folder.
QString instanceLockFile();
// $XDG_CONFIG_HOME (default ~/.config).
QString configHome();
// $XDG_CONFIG_HOME/Brevant/preferences.json.
QString preferencesFile();
// The private runtime folder that holds mcp.sock and, without a Secret Service, the HTTP token:
// $XDG_RUNTIME_DIR/Brevant, else /run/user/<uid>/Brevant when that folder is the user's own, else
// empty (the socket then lives in the data folder).
QString runtimeFolder();
QString socketPath();
QString autostartFolder();
QString claudeDesktopConfig();

// Expands a leading "~" or "~user" the way a shell does; anything else is returned unchanged.
QString expandTilde(const QString& path);

} // namespace Paths
