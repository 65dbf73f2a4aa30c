#pragma once

#include <QJsonObject>
#include <QString>
#include <expected>
#include <optional>

// The client's self-description from its initialize request ("clientInfo").
struct MCPClientInfo
{
    QString name;
    std::optional<QString> title;
    QString version;

    bool operator==(const MCPClientInfo&) const = default;

    // The name a person recognises: the title when there is one, otherwise the name.
    [[nodiscard]] QString displayName() const { return title.value_or(name); }

    // "name" and "version" are required strings, "title" an optional string; the error names
    // the fault.
    [[nodiscard]] static std::expected<MCPClientInfo, QString> fromJSON(const QJsonObject& object);
    [[nodiscard]] QJsonObject toJSON() const;
};
