#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>

// Every agent tool in the order agents see them: the tools that only look first, then those that
// act. Each family's file holds its tools' descriptors beside their handlers.
class MCPToolCatalogue
{
public:
    [[nodiscard]] static QList<MCPTool> tools();
};
