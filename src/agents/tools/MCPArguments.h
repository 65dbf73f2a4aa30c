#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The "arguments" object of a tool call, read only through lenient accessors: a value of the
// wrong JSON type counts as absent, so a required argument of the wrong type is missing and an
// optional one takes its default.
class MCPArguments
{
public:
    MCPArguments() = default;
    explicit MCPArguments(QJsonObject values)
        : m_values(std::move(values))
    {}

    [[nodiscard]] const QJsonObject& values() const { return m_values; }

    // A JSON string that is not empty.
    [[nodiscard]] std::optional<QString> string(const QString& name) const;
    // A JSON integer as it is, a floating-point number truncated toward zero, or a JSON string
    // holding a decimal integer with an optional sign and nothing else. A number that is not
    // finite or does not fit 64 bits counts as absent.
    [[nodiscard]] std::optional<qint64> integer(const QString& name) const;
    // A JSON boolean, or a JSON string "true" or "false".
    [[nodiscard]] std::optional<bool> boolean(const QString& name) const;
    // A JSON array's string elements in order (others skipped), or a JSON string split at ","
    // with empty pieces dropped and each piece trimmed of spaces and tabs.
    [[nodiscard]] std::optional<QStringList> stringArray(const QString& name) const;

    bool operator==(const MCPArguments&) const = default;

private:
    QJsonObject m_values;
};
