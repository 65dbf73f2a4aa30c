#include "core/AppEntry.h"

#include <QJsonArray>

QJsonObject AppEntry::toJSON() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("folder"), folder},
        {QStringLiteral("command"), command},
        {QStringLiteral("envFiles"), QJsonArray::fromStringList(envFiles)},
        {QStringLiteral("notes"), notes},
    };
    if (url)
        object.insert(QStringLiteral("url"), *url);
    if (browserBundleID)
        object.insert(QStringLiteral("browserBundleID"), *browserBundleID);
    if (!readiness.isDefault())
        object.insert(QStringLiteral("readiness"), readiness.toJSON());
    return object;
}

std::expected<AppEntry, QString> AppEntry::fromJSON(const QJsonObject& object,
                                                    QStringList* setAside)
{
    AppEntry entry;
    const auto required = [&](const char* key, QString& field) -> bool {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return false;
        field = value.toString();
        return true;
    };
    for (const auto& [key, field] : {std::pair<const char*, QString*>{"id", &entry.id},
                                     {"name", &entry.name},
                                     {"folder", &entry.folder},
                                     {"command", &entry.command}}) {
        if (!required(key, *field))
            return std::unexpected(QStringLiteral("the key \"%1\" is missing or is not a string")
                                       .arg(QLatin1String(key)));
    }
    const auto optionalString = [&](const char* key,
                                    std::optional<QString>& field) -> std::expected<void, QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString())
            return std::unexpected(
                QStringLiteral("the key \"%1\" is not a string").arg(QLatin1String(key)));
        field = value.toString();
        return {};
    };
    if (auto ok = optionalString("url", entry.url); !ok)
        return std::unexpected(ok.error());
    if (auto ok = optionalString("browserBundleID", entry.browserBundleID); !ok)
        return std::unexpected(ok.error());

    const QJsonValue envFiles = object.value(QStringLiteral("envFiles"));
    if (!envFiles.isUndefined() && !envFiles.isNull()) {
        if (!envFiles.isArray())
            return std::unexpected(QStringLiteral("the key \"envFiles\" is not an array"));
        for (const QJsonValue& file : envFiles.toArray()) {
            if (!file.isString())
                return std::unexpected(
                    QStringLiteral("\"envFiles\" holds a value that is not a string"));
            entry.envFiles.append(file.toString());
        }
    }
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    if (!notes.isUndefined() && !notes.isNull()) {
        if (!notes.isString())
            return std::unexpected(QStringLiteral("the key \"notes\" is not a string"));
        entry.notes = notes.toString();
    }
    const QJsonValue readiness = object.value(QStringLiteral("readiness"));
    if (!readiness.isUndefined() && !readiness.isNull()) {
        if (auto read = AppReadiness::fromJSON(readiness)) {
            entry.readiness = *read;
        } else if (setAside) {
            setAside->append(
                QStringLiteral("La chiave \"readiness\" non è valida e vale quella predefinita. ")
                + read.error());
        }
    }
    return entry;
}
