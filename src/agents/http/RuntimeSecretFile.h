#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A small secret kept in the user's private runtime folder: the folder is made 0700, the file is
// created 0600 from the start and replaced atomically. A file or folder that is not the user's
// own, or that others could read, is not trusted.
namespace RuntimeSecretFile {

[[nodiscard]] bool write(const QString& path, const QByteArray& secret);
[[nodiscard]] std::optional<QByteArray> read(const QString& path);
void remove(const QString& path);

} // namespace RuntimeSecretFile
