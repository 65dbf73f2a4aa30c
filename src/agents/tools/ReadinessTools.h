#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>

// wait_for_apps: waits until a set of apps answers.
namespace ReadinessTools {

[[nodiscard]] QList<MCPTool> tools();

} // namespace ReadinessTools
