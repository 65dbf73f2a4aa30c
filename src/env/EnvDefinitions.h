#pragma once

#include "core/AppEntry.h"

#include <QList>
#include <QString>

#include <utility>

// Every definition in the app's .env files (envFilePaths), in precedence order and file order:
// duplicates and values that another file overrides too, which the merged values leave out.
// Files that cannot be read or are not UTF-8 add nothing.
[[nodiscard]] QList<std::pair<QString, QString>> envDefinitions(const AppEntry& app);
