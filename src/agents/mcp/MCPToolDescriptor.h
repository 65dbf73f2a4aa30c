#pragma once

#include <QJsonObject>
#include <QString>

// One entry of a "tools/list" answer.
struct MCPToolDescriptor
{
    QString name;
    QString description;
    // A JSON Schema whose "type" is "object".
    QJsonObject inputSchema;
    bool readOnlyHint = false;

    bool operator==(const MCPToolDescriptor&) const = default;

    // {name, description, inputSchema, annotations: {readOnlyHint}}; no other annotation, no title.
    [[nodiscard]] QJsonObject toJSON() const;
};
