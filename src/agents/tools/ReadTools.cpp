#include "agents/tools/ReadTools.h"

#include "agents/MCPService.h"

namespace {

MCPToolArgument string(const QString& name, const QString& description)
{
    return {name, QStringLiteral("string"), description};
}

} // namespace

QList<MCPTool> ReadTools::tools(MCPService* service)
{
    const QPointer<MCPService> guard(service);
    const MCPToolArgument app = MCPTool::appArgument();
    const QStringList appRequired{QStringLiteral("app")};
    return {
        {QStringLiteral("list_apps"),
         QStringLiteral("List the apps registered in Orvane Deploy with their folder, start "
                        "command, URL and status (stopped, running, stopping, failed)."),
         MCPToolGroup::read, MCPTool::schemaOf({}, {}),
         [guard](MCPArguments, MCPCallContext) { return listApps(guard); }},
        {QStringLiteral("get_app"),
         QStringLiteral("Details of one app: configuration, status, .env files, local port and "
                        "whether another process is already listening on it."),
         MCPToolGroup::read, MCPTool::schemaOf({app}, appRequired),
         [guard](MCPArguments arguments, MCPCallContext) { return getApp(guard, arguments); }},
        {QStringLiteral("get_logs"),
         QStringLiteral("Last lines of an app's output since it was started from Orvane Deploy "
                        "(stdout, stderr and Orvane Deploy messages). Sensitive .env values are "
                        "masked."),
         MCPToolGroup::read,
         MCPTool::schemaOf({app,
                            {QStringLiteral("lines"), QStringLiteral("integer"),
                             QStringLiteral("Number of lines, default 200, maximum 2000.")}},
                           appRequired),
         [guard](MCPArguments arguments, MCPCallContext) { return getLogs(guard, arguments); }},
        {QStringLiteral("detect_project"),
         QStringLiteral("Suggest start commands, name and URL for a project folder by looking at "
                        "package.json, Python entry points, Makefile, Docker Compose, scripts and "
                        "README. Nothing is executed."),
         MCPToolGroup::read,
         MCPTool::schemaOf({string(QStringLiteral("folder"),
                                   QStringLiteral("Absolute path of the project folder."))},
                           {QStringLiteral("folder")}),
         [](MCPArguments arguments, MCPCallContext) { return detectProject(arguments); }},
        {QStringLiteral("list_env_files"),
         QStringLiteral("The .env files of an app: the configured ones, or those found in its "
                        "folder."),
         MCPToolGroup::read, MCPTool::schemaOf({app}, appRequired),
         [guard](MCPArguments arguments, MCPCallContext) {
             return listEnvFiles(guard, arguments);
         }},
        {QStringLiteral("read_env"),
         QStringLiteral("Variables of an app's .env file. Values of sensitive keys (SECRET, "
                        "TOKEN, PASSWORD, KEY, PRIVATE, CREDENTIAL) are masked unless the user "
                        "allowed them. Duplicates after the first are marked as ignored."),
         MCPToolGroup::read,
         MCPTool::schemaOf({app, string(QStringLiteral("file"),
                                        QStringLiteral("File name relative to the app folder, "
                                                       "e.g. .env.local. Default: the first .env "
                                                       "file."))},
                           appRequired),
         [guard](MCPArguments arguments, MCPCallContext) { return readEnv(guard, arguments); }},
    };
}
