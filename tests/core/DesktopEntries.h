#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One private desktop for a whole test program. GIO reads XDG_DATA_HOME, XDG_DATA_DIRS and
// XDG_CONFIG_HOME once per process, so they are set before the first test and stay; each test
// empties the application folders and writes the entries it needs.
namespace DesktopEntries {

// $XDG_DATA_HOME/applications and the applications folder of the only XDG_DATA_DIRS entry.
QString userFolder();
QString systemFolder();
// A folder for the test's scripts and their output.
QString workFolder();

// The text of a desktop entry that declares web addresses; extraLines end with "\n".
QByteArray webEntry(const QString& name, const QString& exec, const QByteArray& extraLines = {});

// Writes <id>.desktop and then, as update-desktop-database does after an installation, the
// folder's MIME cache listing every entry of it that declares x-scheme-handler/http.
void install(const QString& folder, const QString& id, const QByteArray& entry);
void uninstall(const QString& folder, const QString& id);
// Removes every entry, cache and mimeapps.list.
void clear();
// Makes the entry the desktop's default for http in mimeapps.list.
void setDefaultWebHandler(const QString& id);

// A script that writes its arguments after the first, each ended by a NUL byte, into the file
// named by its first argument (through a temporary file, so the file appears complete).
QString recorderScript();
// The arguments a recorder wrote, once its file is there (waits up to 10 seconds).
[[nodiscard]] std::optional<QStringList> recordedArguments(const QString& outputFile);

} // namespace DesktopEntries
