#include "agents/tools/MCPToolCatalogue.h"

#include "agents/tools/AppEditTools.h"
#include "agents/tools/AppReadTools.h"
#include "agents/tools/ControlTools.h"
#include "agents/tools/EnvEditTools.h"
#include "agents/tools/ProjectReadTools.h"
#include "agents/tools/ReadinessTools.h"

QList<MCPTool> MCPToolCatalogue::tools()
{
    return AppReadTools::tools() + ProjectReadTools::tools() + ReadinessTools::tools()
           + ControlTools::tools() + AppEditTools::tools() + EnvEditTools::tools();
}
