#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>

class MCPToolContext;

// add_app, update_app and remove_app. Entries are validated before the user is asked, so the
// user is never asked about an entry that cannot be stored.
class AppEditTools
{
public:
    // In catalogue order; the handlers hold the context weakly.
    [[nodiscard]] static QList<MCPTool> tools(MCPToolContext* context);
};
