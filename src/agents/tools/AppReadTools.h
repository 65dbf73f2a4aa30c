#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>

// The tools that look at the registered apps: the list, one app in detail and its output. None
// of them changes anything.
class AppReadTools
{
public:
    // In catalogue order.
    [[nodiscard]] static QList<MCPTool> tools();
};
