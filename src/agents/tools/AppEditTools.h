#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>

// add_app, update_app and remove_app. Entries are validated before the user is asked, so the
// user is never asked about an entry that cannot be stored.
class AppEditTools
{
public:
    // In catalogue order.
    [[nodiscard]] static QList<MCPTool> tools();
};
