#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>
#include <QPointer>

class MCPService;

// The six tools that only look: apps, their logs and .env files, and project detection. None of
// them changes anything.
class ReadTools
{
public:
    // In catalogue order; the handlers hold the service weakly.
    [[nodiscard]] static QList<MCPTool> tools(MCPService* service);

private:
    static QCoro::Task<MCPTool::Result> listApps(QPointer<MCPService> service);
    static QCoro::Task<MCPTool::Result> getApp(QPointer<MCPService> service,
                                               MCPArguments arguments);
    static QCoro::Task<MCPTool::Result> getLogs(QPointer<MCPService> service,
                                                MCPArguments arguments);
    static QCoro::Task<MCPTool::Result> detectProject(MCPArguments arguments);
    static QCoro::Task<MCPTool::Result> listEnvFiles(QPointer<MCPService> service,
                                                     MCPArguments arguments);
    static QCoro::Task<MCPTool::Result> readEnv(QPointer<MCPService> service,
                                                MCPArguments arguments);
};
