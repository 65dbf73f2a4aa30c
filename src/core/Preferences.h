#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <expected>
#include <optional>

// The user's preferences: one JSON object in a file, read afresh at every access so that a change
// made anywhere (the settings window, another instance, a test) counts at the next read. JSON keeps
// the stored types, so a value of the wrong type is recognised and reads as the key's default.
class Preferences
{
public:
    // Without a path the file is the one of the current environment, located at each access.
    explicit Preferences(QString filePath = {});

    [[nodiscard]] QString filePath() const;

    [[nodiscard]] QJsonValue value(const QString& key) const;
    [[nodiscard]] bool boolValue(const QString& key, bool fallback) const;
    [[nodiscard]] QString stringValue(const QString& key, const QString& fallback) const;
    // An integral JSON number; anything else (a fraction, text, a boolean) is no value.
    [[nodiscard]] std::optional<qint64> intValue(const QString& key) const;

    // Rewrites the whole file atomically; the error is the reason, in the system's words.
    [[nodiscard]] std::expected<void, QString> setValue(const QString& key,
                                                        const QJsonValue& value);
    [[nodiscard]] std::expected<void, QString> remove(const QString& key);

    // The whole stored object; a missing, unreadable or malformed file reads as empty.
    [[nodiscard]] QJsonObject load() const;

private:
    [[nodiscard]] std::expected<void, QString> save(const QJsonObject& object);

    QString m_filePath;
};
