#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

// The one way a .env file is read. The name may be anything someone else put in a project
// folder: only a regular file is read (a FIFO or a device named ".env" must never hold the main
// thread or stream without end), and only up to a bound.
namespace EnvFileBytes {

inline constexpr qint64 maxSize = 16 * 1024 * 1024;

// The whole file. The error is the reason, for "Impossibile leggere il file: <reason>".
[[nodiscard]] std::expected<QByteArray, QString> read(const QString& path);

} // namespace EnvFileBytes
