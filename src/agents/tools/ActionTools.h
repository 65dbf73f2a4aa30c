#pragma once

#include "agents/MCPTool.h"

#include <QList>

class MCPService;

// The tools that act: starting, stopping and opening apps, and changing apps and .env files.
// Their lists follow the read tools in the catalogue.
class ActionTools
{
public:
    [[nodiscard]] static QList<MCPTool> controlTools(MCPService* service);
    [[nodiscard]] static QList<MCPTool> editTools(MCPService* service);
};
