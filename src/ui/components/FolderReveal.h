#pragma once

#include <QDBusConnection>
#include <QString>

// Shows a folder in the desktop's file manager, selected in its parent folder, through the
// freedesktop FileManager1 interface; when no file manager answers, opens the parent folder with
// the desktop's handler. Returns at once: the answer is awaited without holding the main thread.
namespace FolderReveal {

inline constexpr auto service = "org.freedesktop.FileManager1";
inline constexpr auto path = "/org/freedesktop/FileManager1";

void reveal(const QString& folder, QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace FolderReveal
