#pragma once

#include <QDBusConnection>
#include <QString>

#include <QCoro/QCoroTask>

#include <expected>

// Hands a .env file to the desktop: to the user's text editor, or to the file manager to show
// it. The work (reading the desktop's application settings, starting a program, a call on the
// session bus) never holds the main thread. Errors are the system's reasons.
namespace FileOpening {

inline constexpr auto fileManagerService = "org.freedesktop.FileManager1";
inline constexpr auto fileManagerPath = "/org/freedesktop/FileManager1";

// With the desktop's default application for plain text; when plain text has none, with the
// file's own default application.
[[nodiscard]] QCoro::Task<std::expected<void, QString>> openInTextEditor(QString filePath);

// Selected in the desktop's file manager; when no file manager answers, its folder is opened
// with the desktop's default application for folders.
[[nodiscard]] QCoro::Task<std::expected<void, QString>>
reveal(QString filePath, QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace FileOpening
