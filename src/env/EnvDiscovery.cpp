#include "env/EnvDiscovery.h"

#include "core/PortDecisions.h"
#include "env/EnvDocument.h"
#include "env/EnvFileBytes.h"
#include "env/EnvValuesCache.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <optional>

namespace {

const QString dotEnv = QStringLiteral(".env");

bool isCandidate(const QString& name)
{
    if (name != dotEnv && !name.startsWith(QStringLiteral(".env.")))
        return false;
    for (const char* suffix : {".example", ".sample", ".template", ".dist"}) {
        if (name.endsWith(QLatin1StringView(suffix)))
            return false;
    }
    return true;
}

// Not recursive, hidden files included; a folder that cannot be listed gives nothing.
QStringList discoveredNames(const QString& folder)
{
    // Names only, straight from the directory stream: nothing is looked up for the other
    // entries of the folder. Agents list every app's address at each call.
    QStringList names;
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(
        ::opendir(QFile::encodeName(folder).constData()), &::closedir);
    if (!directory)
        return names;
    while (const dirent* entry = ::readdir(directory.get())) {
        if (std::strncmp(entry->d_name, ".env", 4) != 0)
            continue;
        if (const QString name = QFile::decodeName(entry->d_name); isCandidate(name))
            names.append(name);
    }
    if (names.size() < 2)
        return names;
    // A real language's collation: the C locale would compare code points and ignore the
    // numeric mode.
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        if ((a == dotEnv) != (b == dotEnv))
            return a == dotEnv;
        const int order = collator.compare(a, b);
        // Names equal to the collator still need a fixed order.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

QStringList fileNames(const AppEntry& app)
{
    return app.envFiles.isEmpty() ? discoveredNames(app.folder) : app.envFiles;
}

QString joined(const AppEntry& app, const QString& name)
{
    return QDir(app.folder).filePath(name);
}

// A file that cannot be read counts as absent, as one that is not UTF-8 does.
std::optional<QByteArray> readEnvFile(const QString& path)
{
    auto bytes = EnvFileBytes::read(path);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

bool isExistingFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace

QStringList envFilePaths(const AppEntry& app)
{
    QStringList urls;
    for (const QString& name : fileNames(app)) {
        const QString url = joined(app, name);
        if (isExistingFile(url))
            urls.append(url);
    }
    return urls;
}

QList<EditableEnvFile> editableEnvFiles(const AppEntry& app)
{
    QList<EditableEnvFile> files;
    if (!app.envFiles.isEmpty()) {
        for (const QString& name : app.envFiles) {
            const QString url = joined(app, name);
            files.append({name, url, QFileInfo::exists(url)});
        }
        return files;
    }
    for (const QString& url : envFilePaths(app))
        files.append({QFileInfo(url).fileName(), url, true});
    if (files.isEmpty())
        files.append({dotEnv, joined(app, dotEnv), false});
    return files;
}

QMap<QString, QString> mergedEnvValues(const AppEntry& app)
{
    return mergedEnvValues(app, EnvValuesCache::shared());
}

QMap<QString, QString> mergedEnvValues(const AppEntry& app, EnvValuesCache& cache)
{
    const QString key = app.folder + QChar(0) + app.envFiles.join(QChar(0));
    const QString listedFolder = app.envFiles.isEmpty() ? app.folder : QString();
    const auto listPaths = [&app] {
        QStringList paths;
        for (const QString& name : fileNames(app))
            paths.append(joined(app, name));
        return paths;
    };
    // Reading skips what envFilePaths would leave out: names that are missing or not files.
    const auto merge = [](const QList<QByteArray>& contents) {
        QMap<QString, QString> merged;
        for (const QByteArray& bytes : contents) {
            const auto document = EnvDocument::parseData(bytes);
            if (!document)
                continue;
            const QMap<QString, QString> values = document->values();
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                if (!merged.contains(it.key()))
                    merged.insert(it.key(), it.value());
            }
        }
        return merged;
    };
    return cache.values(key, listedFolder, listPaths, &readEnvFile, merge);
}

URLResolution resolveURLTemplate(const QString& urlTemplate, const QMap<QString, QString>& values)
{
    URLResolution resolution{urlTemplate, {}, {}};
    QString& text = resolution.text;
    qsizetype position = 0;
    for (;;) {
        const qsizetype open = urlTemplate.indexOf(QStringLiteral("${"), position);
        if (open < 0) {
            text += QStringView(urlTemplate).sliced(position);
            break;
        }
        text += QStringView(urlTemplate).sliced(position, open - position);
        const qsizetype close = urlTemplate.indexOf(u'}', open + 2);
        if (close < 0) {
            text += QStringView(urlTemplate).sliced(open);
            break;
        }
        const QString body = urlTemplate.sliced(open + 2, close - open - 2);
        const qsizetype defaultMark = body.indexOf(QStringLiteral(":-"));
        const QString name = defaultMark < 0 ? body : body.first(defaultMark);
        const QString value = values.value(name);
        if (!value.isEmpty()) {
            text += value;
        } else if (defaultMark >= 0) {
            text += QStringView(body).sliced(defaultMark + 2);
        } else {
            text += QStringView(urlTemplate).sliced(open, close + 1 - open);
            if (!resolution.missing.contains(name))
                resolution.missing.append(name);
        }
        position = close + 1;
    }
    return resolution;
}

std::optional<URLResolution> appURLResolution(const AppEntry& app)
{
    if (!app.url)
        return std::nullopt;
    return resolveURLTemplate(*app.url, mergedEnvValues(app));
}

std::optional<quint16> appPort(const AppEntry& app)
{
    const std::optional<URLResolution> resolution = appURLResolution(app);
    return resolution ? PortDecisions::localPort(resolution->url()) : std::nullopt;
}
