#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>

class MCPToolContext;

// The tools that look into a project's folder: the start commands it suggests and its .env files.
// None of them changes anything.
class ProjectReadTools
{
public:
    // In catalogue order; the handlers hold the context weakly.
    [[nodiscard]] static QList<MCPTool> tools(MCPToolContext* context);
};
