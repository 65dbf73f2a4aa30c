#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>
#include <chrono>

// start_app, stop_app, restart_app, stop_all and open_app. Every handler checks its arguments
// before it asks or starts anything, and re-reads the app's state after each wait.
class ControlTools
{
public:
    // In catalogue order.
    [[nodiscard]] static QList<MCPTool> tools();

    // The settle time asked for by "wait_seconds": whole seconds, raised to half a second and
    // lowered to fifteen; three without one.
    [[nodiscard]] static std::chrono::milliseconds settleTime(const MCPArguments& arguments);
};
