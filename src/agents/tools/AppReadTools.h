#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>

class MCPToolContext;

// The tools that look at the registered apps: the list, one app in detail and its output. None
// of them changes anything.
class AppReadTools
{
public:
    // In catalogue order; the handlers hold the context weakly.
    [[nodiscard]] static QList<MCPTool> tools(MCPToolContext* context);
};
