#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>

// set_env_var and delete_env_var. Writes go through the env store against the hash of the bytes
// that were loaded, so a change another program made in the meantime is never overwritten; the
// editor registry is told at once, so the user's open session sees the agent's change.
class EnvEditTools
{
public:
    // In catalogue order.
    [[nodiscard]] static QList<MCPTool> tools();
};
