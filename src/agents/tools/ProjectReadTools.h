#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>

// The tools that look into a project's folder: the start commands it suggests and its .env files.
// None of them changes anything.
class ProjectReadTools
{
public:
    // In catalogue order.
    [[nodiscard]] static QList<MCPTool> tools();
};
