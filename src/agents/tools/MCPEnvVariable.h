#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One variable of a .env file as read_env returns it.
struct MCPEnvVariable
{
    // The 1-based physical line on which the definition starts.
    qsizetype line = 0;
    QString key;
    // The decoded value, or the mask.
    QString value;
    bool masked = false;
    // For a later definition of a key, the physical line of the first one.
    std::optional<qsizetype> ignoredDuplicateOfLine;

    bool operator==(const MCPEnvVariable&) const = default;

    // Keys are the field names; ignoredDuplicateOfLine is left out for a first definition.
    [[nodiscard]] QJsonObject toJSON() const;
};
