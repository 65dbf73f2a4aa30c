#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// What a tool gives back: the text shown to the agent and structured data beside it.
struct MCPToolOutput
{
    QString summary;
    std::optional<QJsonObject> data;
    // The call failed; the summary says why.
    bool isError = false;
    // The user refused or did not answer a confirmation.
    bool wasDenied = false;

    bool operator==(const MCPToolOutput&) const = default;
};
