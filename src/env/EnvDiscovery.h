#pragma once

#include "core/AppEntry.h"
#include "env/EditableEnvFile.h"
#include "env/URLResolution.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class EnvValuesCache;

// Which .env files belong to an app, how their variables merge, and how the app's URL template
// becomes an address. Everything reflects the file system at the moment of the call.

// The app's .env files that exist as files, in precedence order: the configured ones, or else
// those found in its folder (".env" first, the others in natural, case-insensitive order).
[[nodiscard]] QStringList envFilePaths(const AppEntry& app);

// The files offered for editing: every configured one (missing ones too, so that they can be
// created), or the discovered ones, or else a ".env" still to be created.
[[nodiscard]] QList<EditableEnvFile> editableEnvFiles(const AppEntry& app);

// The variables of all the app's files; a key takes its value from the first file defining it.
// Files that cannot be read or are not UTF-8 add nothing. Kept between calls while the folder and
// the files are unchanged, in the program's shared EnvValuesCache or in the one given.
[[nodiscard]] QMap<QString, QString> mergedEnvValues(const AppEntry& app);
[[nodiscard]] QMap<QString, QString> mergedEnvValues(const AppEntry& app, EnvValuesCache& cache);

// Replaces ${NAME} by a non-empty value and ${NAME:-default} by the value or the default;
// anything else stays as written, and names without value or default are listed as missing.
[[nodiscard]] URLResolution resolveURLTemplate(const QString& urlTemplate,
                                               const QMap<QString, QString>& values);

// The app's URL template resolved with its .env values; none when the app has no template.
[[nodiscard]] std::optional<URLResolution> appURLResolution(const AppEntry& app);

// The local port of the app's resolved address (PortDecisions::localPort); none unless the
// address resolves completely to a local one.
[[nodiscard]] std::optional<quint16> appPort(const AppEntry& app);
