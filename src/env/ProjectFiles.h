#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Careful reading of files in a project folder that someone else controls: only regular files
// are opened (a FIFO or a device named like a project file must not block or stream forever),
// and text files are read only up to a bound.
namespace ProjectFiles {

inline constexpr qint64 textReadLimit = 65536;

// At most maxBytes of the file (all of it when maxBytes is negative); none when the path is not a
// regular file or cannot be opened or read.
[[nodiscard]] std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

// The first textReadLimit bytes decoded as UTF-8, invalid sequences replaced.
[[nodiscard]] std::optional<QString> readText(const QString& path);

// Splits at LF, CR LF, CR, VT, FF, NEL, LS and PS, leaving out empty lines.
[[nodiscard]] QStringList splitLines(QStringView text);

// Removes spaces and tabs only, at both ends.
[[nodiscard]] QString trimSpacesAndTabs(QStringView text);

// One word for a POSIX shell: as it stands when it holds only characters that the shell takes
// literally, otherwise in single quotes.
[[nodiscard]] QString shellWord(const QString& text);

} // namespace ProjectFiles
