#pragma once

// The permission groups of the agent tools: what the user allows agents to do.
enum class MCPToolGroup
{
    read,
    control,
    editApps,
    editEnv
};
