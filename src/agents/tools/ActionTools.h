#pragma once

#include "agents/tools/MCPTool.h"

#include <QList>
#include <QPointer>

class MCPService;

// The tools that act: starting, stopping and opening apps, and changing apps and .env files.
// Their lists follow the read tools in the catalogue. Every handler checks its arguments before
// it asks or changes anything, and re-reads the app's state after each wait.
class ActionTools
{
public:
    // In catalogue order; the handlers hold the service weakly.
    [[nodiscard]] static QList<MCPTool> controlTools(MCPService* service);
    [[nodiscard]] static QList<MCPTool> editTools(MCPService* service);

private:
    static QCoro::Task<MCPTool::Result> startApp(QPointer<MCPService> service,
                                                 MCPArguments arguments, MCPCallContext context);
    static QCoro::Task<MCPTool::Result> stopApp(QPointer<MCPService> service,
                                                MCPArguments arguments);
    static QCoro::Task<MCPTool::Result> restartApp(QPointer<MCPService> service,
                                                   MCPArguments arguments, MCPCallContext context);
    static QCoro::Task<MCPTool::Result> stopAll(QPointer<MCPService> service,
                                                MCPCallContext context);
    static QCoro::Task<MCPTool::Result> openApp(QPointer<MCPService> service,
                                                MCPArguments arguments);

    static QCoro::Task<MCPTool::Result> addApp(QPointer<MCPService> service, MCPArguments arguments,
                                               MCPCallContext context);
    static QCoro::Task<MCPTool::Result> updateApp(QPointer<MCPService> service,
                                                  MCPArguments arguments, MCPCallContext context);
    static QCoro::Task<MCPTool::Result> removeApp(QPointer<MCPService> service,
                                                  MCPArguments arguments, MCPCallContext context);

    static QCoro::Task<MCPTool::Result> setEnvVar(QPointer<MCPService> service,
                                                  MCPArguments arguments);
    static QCoro::Task<MCPTool::Result>
    deleteEnvVar(QPointer<MCPService> service, MCPArguments arguments, MCPCallContext context);
};
