#pragma once

#include <QString>

// Who made a tool call: the agent client's name as the session knows it.
struct MCPCallContext
{
    QString clientName;

    bool operator==(const MCPCallContext&) const = default;
};
