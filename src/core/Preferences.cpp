#include "core/Preferences.h"

#include "core/JSONFile.h"
#include "core/Paths.h"

#include <QJsonDocument>

#include <cmath>

Preferences::Preferences(QString filePath)
    : m_filePath(std::move(filePath))
{}

QString Preferences::filePath() const
{
    return m_filePath.isEmpty() ? Paths::preferencesFile() : m_filePath;
}

QJsonObject Preferences::load() const
{
    const auto bytes = JSONFile::readAll(filePath());
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

QJsonValue Preferences::value(const QString& key) const
{
    return load().value(key);
}

bool Preferences::boolValue(const QString& key, bool fallback) const
{
    const QJsonValue stored = value(key);
    return stored.isBool() ? stored.toBool() : fallback;
}

QString Preferences::stringValue(const QString& key, const QString& fallback) const
{
    const QJsonValue stored = value(key);
    return stored.isString() ? stored.toString() : fallback;
}

std::optional<qint64> Preferences::intValue(const QString& key) const
{
    const QJsonValue stored = value(key);
    if (!stored.isDouble())
        return std::nullopt;
    const double number = stored.toDouble();
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::expected<void, QString> Preferences::setValue(const QString& key, const QJsonValue& value)
{
    QJsonObject object = load();
    object.insert(key, value);
    return save(object);
}

std::expected<void, QString> Preferences::remove(const QString& key)
{
    QJsonObject object = load();
    object.remove(key);
    return save(object);
}

std::expected<void, QString> Preferences::save(const QJsonObject& object)
{
    return JSONFile::writeAtomically(filePath(), JSONFile::formatSorted(object) + '\n');
}
