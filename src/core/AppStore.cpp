#include "core/AppStore.h"

#include "core/JSONFile.h"
#include "core/Paths.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace {

// Trims Unicode white space and line separators (QChar::isSpace covers the Zs, Zl and Zp
// categories, the ASCII controls TAB to CR and NEL).
std::optional<QString> trimmedOptional(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString value = text->trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

bool isUnsafeEnvFile(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('~')))
        return true;
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return components.contains(QStringLiteral(".."));
}

struct Decoded
{
    QList<AppEntry> apps;
    QList<AppStore::SetAsideKey> setAside;
};

std::expected<Decoded, QString> decode(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(
            QStringLiteral("%1 (offset %2)").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isObject())
        return std::unexpected(QStringLiteral("the file does not hold a JSON object"));
    const QJsonObject root = document.object();
    if (!root.contains(QStringLiteral("version")))
        return std::unexpected(QStringLiteral("the key \"version\" is missing"));
    const QJsonValue appsValue = root.value(QStringLiteral("apps"));
    if (!appsValue.isArray())
        return std::unexpected(QStringLiteral("the key \"apps\" is missing or is not an array"));
    Decoded decoded;
    const QJsonArray array = appsValue.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            return std::unexpected(QStringLiteral("app %1 is not an object").arg(i));
        QStringList setAside;
        auto entry = AppEntry::fromJSON(array.at(i).toObject(), &setAside);
        if (!entry)
            return std::unexpected(QStringLiteral("app %1: %2").arg(i).arg(entry.error()));
        for (const QString& reason : std::as_const(setAside))
            decoded.setAside.append({entry->id, entry->name, reason});
        decoded.apps.append(std::move(*entry));
    }
    return decoded;
}

QByteArray encode(const QList<AppEntry>& apps)
{
    QJsonArray array;
    for (const AppEntry& entry : apps)
        array.append(entry.toJSON());
    return JSONFile::formatSorted(
        QJsonObject{{QStringLiteral("apps"), array}, {QStringLiteral("version"), 1}});
}

// Folds case and diacritics (decomposition, then combining marks dropped) so that "Città Éxpo"
// becomes "citta expo". Italian needs no case rule beyond the default one.
QString foldedForIdentifier(const QString& name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            break;
        default:
            folded.append(c);
        }
    }
    return folded.toCaseFolded().toLower();
}

} // namespace

AppStore::AppStore(QString filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
{}

std::optional<AppEntry> AppStore::find(const QString& id) const
{
    const auto found = std::find_if(m_apps.cbegin(), m_apps.cend(),
                                    [&](const AppEntry& entry) { return entry.id == id; });
    if (found == m_apps.cend())
        return std::nullopt;
    return *found;
}

std::expected<void, AppStoreError> AppStore::load()
{
    std::expected<void, AppStoreError> result;
    if (!QFileInfo::exists(m_filePath)) {
        setApps({});
        setSetAside({});
    } else if (auto bytes = JSONFile::readAll(m_filePath); !bytes) {
        result = std::unexpected(AppStoreError::readFailed(bytes.error()));
    } else if (auto decoded = decode(*bytes); !decoded) {
        result = std::unexpected(AppStoreError::readFailed(decoded.error()));
    } else {
        setApps(decoded->apps);
        setSetAside(decoded->setAside);
    }
    markLoaded();
    return result;
}

std::expected<AppEntry, AppStoreError> AppStore::validate(const AppEntry& entry) const
{
    AppEntry normal = entry;
    normal.name = entry.name.trimmed();
    normal.command = entry.command.trimmed();
    normal.folder = entry.folder.trimmed();
    normal.notes = entry.notes.trimmed();
    normal.url = trimmedOptional(entry.url);
    normal.browserBundleID = trimmedOptional(entry.browserBundleID);
    normal.envFiles.clear();
    for (const QString& file : entry.envFiles) {
        const QString trimmed = file.trimmed();
        if (!trimmed.isEmpty())
            normal.envFiles.append(trimmed);
    }

    if (normal.name.isEmpty())
        return std::unexpected(AppStoreError::missingName());
    if (normal.command.isEmpty())
        return std::unexpected(AppStoreError::missingCommand());
    if (normal.folder.isEmpty())
        return std::unexpected(AppStoreError::missingFolder());
    normal.folder = Paths::expandTilde(normal.folder);
    if (!normal.folder.startsWith(QLatin1Char('/')))
        return std::unexpected(AppStoreError::folderNotAbsolute(normal.folder));
    if (!QFileInfo(normal.folder).isDir())
        return std::unexpected(AppStoreError::folderNotFound(normal.folder));
    for (const QString& file : std::as_const(normal.envFiles)) {
        if (isUnsafeEnvFile(file))
            return std::unexpected(AppStoreError::invalidEnvFile(file));
    }
    // Only the field of the chosen kind is kept, so that a kind changed back and forth in the
    // form leaves nothing stale in the file.
    AppReadiness& readiness = normal.readiness;
    readiness.url = readiness.kind == AppReadiness::Kind::url ? readiness.url.trimmed() : QString();
    if (readiness.kind != AppReadiness::Kind::output)
        readiness.pattern.clear();
    if (std::optional<QString> fault = readiness.fault())
        return std::unexpected(AppStoreError::invalidReadiness(*fault));
    return normal;
}

std::expected<AppEntry, AppStoreError> AppStore::add(const AppEntry& entry)
{
    auto valid = validate(entry);
    if (!valid)
        return valid;
    valid->id = makeIdentifier(valid->name, m_apps);
    QList<AppEntry> apps = m_apps;
    apps.append(*valid);
    if (auto saved = save(apps); !saved)
        return std::unexpected(saved.error());
    return valid;
}

std::expected<AppEntry, AppStoreError> AppStore::update(const AppEntry& entry)
{
    const auto found = std::find_if(m_apps.cbegin(), m_apps.cend(),
                                    [&](const AppEntry& app) { return app.id == entry.id; });
    if (found == m_apps.cend())
        return std::unexpected(AppStoreError::appNotFound(entry.id));
    auto valid = validate(entry);
    if (!valid)
        return valid;
    QList<AppEntry> apps = m_apps;
    apps[std::distance(m_apps.cbegin(), found)] = *valid;
    if (auto saved = save(apps); !saved)
        return std::unexpected(saved.error());
    return valid;
}

std::expected<void, AppStoreError> AppStore::remove(const QString& id)
{
    QList<AppEntry> apps = m_apps;
    if (apps.removeIf([&](const AppEntry& app) { return app.id == id; }) == 0)
        return std::unexpected(AppStoreError::appNotFound(id));
    return save(apps);
}

std::expected<void, AppStoreError> AppStore::move(QList<int> positions, int destination)
{
    const int count = static_cast<int>(m_apps.size());
    positions.removeIf([count](int position) { return position < 0 || position >= count; });
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    destination = std::clamp(destination, 0, count);

    QList<AppEntry> moved;
    QList<AppEntry> kept;
    int insertAt = destination;
    for (int i = 0; i < count; ++i) {
        if (std::binary_search(positions.cbegin(), positions.cend(), i)) {
            moved.append(m_apps.at(i));
            if (i < destination)
                --insertAt;
        } else {
            kept.append(m_apps.at(i));
        }
    }
    QList<AppEntry> apps = kept.mid(0, insertAt);
    apps.append(moved);
    apps.append(kept.mid(insertAt));
    return save(apps);
}

QString AppStore::makeIdentifier(const QString& name, const QList<AppEntry>& existing)
{
    QStringList words;
    QString word;
    for (const QChar c : foldedForIdentifier(name)) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    const QString base = words.isEmpty() ? QStringLiteral("app") : words.join(QLatin1Char('-'));

    const auto taken = [&](const QString& id) {
        return std::any_of(existing.cbegin(), existing.cend(),
                           [&](const AppEntry& app) { return app.id == id; });
    };
    QString candidate = base;
    for (int suffix = 2; taken(candidate); ++suffix)
        candidate = base + QLatin1Char('-') + QString::number(suffix);
    return candidate;
}

std::expected<void, AppStoreError> AppStore::save(const QList<AppEntry>& apps)
{
    if (auto written = JSONFile::writeAtomically(m_filePath, encode(apps)); !written)
        return std::unexpected(AppStoreError::writeFailed(written.error()));
    setApps(apps);
    return {};
}

void AppStore::setApps(const QList<AppEntry>& apps)
{
    if (apps == m_apps)
        return;
    m_apps = apps;
    Q_EMIT appsChanged();
}

void AppStore::setSetAside(const QList<SetAsideKey>& setAside)
{
    if (setAside == m_setAside)
        return;
    m_setAside = setAside;
    Q_EMIT setAsideChanged();
}

void AppStore::markLoaded()
{
    if (m_hasLoaded)
        return;
    m_hasLoaded = true;
    Q_EMIT hasLoadedChanged();
}
