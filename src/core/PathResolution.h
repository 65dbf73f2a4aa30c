#pragma once

#include <QString>

#include <optional>

// Where a path really leads, for the checks that keep a name given by someone else inside a
// folder. The answer reflects the file system at the moment of the call.
namespace PathResolution {

// The absolute path reached once every symbolic link on the way is followed, also when the last
// components do not exist yet (a file still to be created, or what a dangling link names). None
// when it cannot be told: a loop of links, a component that cannot be searched, or ".." after a
// component that does not exist.
[[nodiscard]] std::optional<QString> resolved(const QString& path);

// Whether the path, resolved, is inside the folder, resolved too, and not the folder itself.
[[nodiscard]] bool isInside(const QString& folder, const QString& path);

} // namespace PathResolution
