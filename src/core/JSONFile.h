#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <expected>

// The data folder's JSON files: a fixed, readable format for the files people open by hand
// (apps.json, running.json) and atomic replacement for all of them.
namespace JSONFile {

// Two-space indentation, " : " between key and value, object keys in code-point order, "/" never
// escaped, non-ASCII text written as UTF-8. Integral numbers are written without a fraction;
// other numbers in the shortest form that reads back to the same double.
[[nodiscard]] QByteArray formatSorted(const QJsonValue& value);

// Replaces the file atomically (PosixIO::replaceAtomically) after creating the folder with its
// parents; symbolic links at the path are kept and the file a chain of them ends at is replaced,
// with its mode. On failure the old file is left whole and the result is the reason, in the
// system's words.
[[nodiscard]] std::expected<void, QString> writeAtomically(const QString& path,
                                                           const QByteArray& bytes);

// Reads a whole file; the error is the reason, in the system's words.
[[nodiscard]] std::expected<QByteArray, QString> readAll(const QString& path);

} // namespace JSONFile
