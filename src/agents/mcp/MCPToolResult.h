#pragma once

#include <QJsonObject>
#include <QString>
#include <expected>
#include <optional>

// The answer to a "tools/call": one text item, optional structured content, and the error flag.
// A tool's failure travels here, flagged, never as a protocol error.
struct MCPToolResult
{
    QString text;
    std::optional<QJsonObject> structuredContent;
    bool isError = false;

    bool operator==(const MCPToolResult&) const = default;

    // {content: [{type: "text", text}], structuredContent?, isError: true?}; "isError" is left
    // out for a success.
    [[nodiscard]] QJsonObject toJSON() const;
    // The reverse, for clients and tests: exactly one text item is expected.
    [[nodiscard]] static std::expected<MCPToolResult, QString> fromJSON(const QJsonObject& object);
};
