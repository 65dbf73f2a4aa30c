#include "agents/tools/ActionTools.h"

// The action tools are not offered yet: the catalogue holds only the read tools until their
// handlers exist, so that no agent is shown a tool it cannot use.

QList<MCPTool> ActionTools::controlTools(MCPService*)
{
    return {};
}

QList<MCPTool> ActionTools::editTools(MCPService*)
{
    return {};
}
