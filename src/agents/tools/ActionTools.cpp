#include "agents/tools/ActionTools.h"

#include "agents/MCPService.h"

namespace {

MCPToolArgument argument(const QString& name, const QString& type, const QString& description)
{
    return {name, type, description};
}

MCPToolArgument string(const QString& name, const QString& description)
{
    return argument(name, QStringLiteral("string"), description);
}

MCPToolArgument waitSeconds()
{
    return argument(QStringLiteral("wait_seconds"), QStringLiteral("number"),
                    QStringLiteral("Seconds to wait for the app to settle before answering, "
                                   "default 3, maximum 15."));
}

MCPToolArgument envKey()
{
    return string(QStringLiteral("key"), QStringLiteral("Variable name."));
}

MCPToolArgument envFile()
{
    return string(QStringLiteral("file"),
                  QStringLiteral("File relative to the app folder. Default: the first .env file."));
}

} // namespace

QList<MCPTool> ActionTools::controlTools(MCPService* service)
{
    const QPointer<MCPService> guard(service);
    const MCPToolArgument app = MCPTool::appArgument();
    const QStringList appRequired{QStringLiteral("app")};
    return {
        {QStringLiteral("start_app"),
         QStringLiteral("Start an app with its configured command. Waits a few seconds and "
                        "returns its status and first lines of output. Fails if its local port "
                        "is already taken."),
         MCPToolGroup::control, MCPTool::schemaOf({app, waitSeconds()}, appRequired),
         [guard](MCPArguments arguments, MCPCallContext context) {
             return startApp(guard, arguments, context);
         }},
        {QStringLiteral("stop_app"),
         QStringLiteral("Stop a running app and every process it started (SIGTERM, then SIGKILL "
                        "after 5 seconds)."),
         MCPToolGroup::control, MCPTool::schemaOf({app}, appRequired),
         [guard](MCPArguments arguments, MCPCallContext) { return stopApp(guard, arguments); }},
        {QStringLiteral("restart_app"),
         QStringLiteral("Restart an app (stop, then start again), or start it if it is not "
                        "running. Returns status and first lines of output."),
         MCPToolGroup::control, MCPTool::schemaOf({app, waitSeconds()}, appRequired),
         [guard](MCPArguments arguments, MCPCallContext context) {
             return restartApp(guard, arguments, context);
         }},
        {QStringLiteral("stop_all"),
         QStringLiteral("Stop every app started from Orvane Deploy. Asks the user for "
                        "confirmation."),
         MCPToolGroup::control, MCPTool::schemaOf({}, {}),
         [guard](MCPArguments, MCPCallContext context) { return stopAll(guard, context); }},
        {QStringLiteral("open_app"),
         QStringLiteral("Open the app's URL in the browser chosen for it in Orvane Deploy."),
         MCPToolGroup::control, MCPTool::schemaOf({app}, appRequired),
         [guard](MCPArguments arguments, MCPCallContext) { return openApp(guard, arguments); }},
    };
}

QList<MCPTool> ActionTools::editTools(MCPService* service)
{
    const QPointer<MCPService> guard(service);
    const MCPToolArgument app = MCPTool::appArgument();
    return {
        {QStringLiteral("add_app"),
         QStringLiteral("Register a new app. The user is asked to confirm in Orvane Deploy. Use "
                        "detect_project first to find a start command."),
         MCPToolGroup::editApps,
         MCPTool::schemaOf(
             {string(QStringLiteral("name"), QStringLiteral("Display name.")),
              string(QStringLiteral("folder"),
                     QStringLiteral("Absolute path of the project folder.")),
              string(QStringLiteral("command"),
                     QStringLiteral("Start command, run with the user's login shell in the "
                                    "folder.")),
              string(QStringLiteral("url"),
                     QStringLiteral("Optional URL, may use ${VAR} or ${VAR:-default} from .env "
                                    "files, e.g. http://localhost:${PORT}.")),
              argument(QStringLiteral("env_files"), QStringLiteral("array"),
                       QStringLiteral("Optional .env files relative to the folder. Empty: "
                                      "detected automatically.")),
              string(QStringLiteral("notes"), QStringLiteral("Optional notes."))},
             {QStringLiteral("name"), QStringLiteral("folder"), QStringLiteral("command")}),
         [guard](MCPArguments arguments, MCPCallContext context) {
             return addApp(guard, arguments, context);
         }},
        {QStringLiteral("update_app"),
         QStringLiteral("Change an app's name, folder, command, URL, .env files or notes. Only "
                        "the given fields change. Changing the folder or the command asks the "
                        "user for confirmation."),
         MCPToolGroup::editApps,
         MCPTool::schemaOf(
             {app, string(QStringLiteral("name"), QStringLiteral("New display name.")),
              string(QStringLiteral("folder"), QStringLiteral("New absolute folder path.")),
              string(QStringLiteral("command"), QStringLiteral("New start command.")),
              string(QStringLiteral("url"), QStringLiteral("New URL; an empty string removes it.")),
              argument(QStringLiteral("env_files"), QStringLiteral("array"),
                       QStringLiteral("New .env files; an empty list means automatic "
                                      "detection.")),
              string(QStringLiteral("notes"), QStringLiteral("New notes."))},
             {QStringLiteral("app")}),
         [guard](MCPArguments arguments, MCPCallContext context) {
             return updateApp(guard, arguments, context);
         }},
        {QStringLiteral("remove_app"),
         QStringLiteral("Remove an app from Orvane Deploy (stopping it first). The project folder "
                        "is not touched. Asks the user for confirmation."),
         MCPToolGroup::editApps, MCPTool::schemaOf({app}, {QStringLiteral("app")}),
         [guard](MCPArguments arguments, MCPCallContext context) {
             return removeApp(guard, arguments, context);
         }},
        {QStringLiteral("set_env_var"),
         QStringLiteral("Set a variable in an app's .env file, adding it at the end if missing. "
                        "Every other line is kept as it is; a backup is saved first. Fails if the "
                        "file changed in the meantime."),
         MCPToolGroup::editEnv,
         MCPTool::schemaOf(
             {app, envKey(),
              string(QStringLiteral("value"), QStringLiteral("New value, on one line.")),
              envFile()},
             {QStringLiteral("app"), QStringLiteral("key"), QStringLiteral("value")}),
         [guard](MCPArguments arguments, MCPCallContext) { return setEnvVar(guard, arguments); }},
        {QStringLiteral("delete_env_var"),
         QStringLiteral("Delete a variable (every definition of it) from an app's .env file. Asks "
                        "the user for confirmation; a backup is saved first."),
         MCPToolGroup::editEnv,
         MCPTool::schemaOf({app, envKey(), envFile()},
                           {QStringLiteral("app"), QStringLiteral("key")}),
         [guard](MCPArguments arguments, MCPCallContext context) {
             return deleteEnvVar(guard, arguments, context);
         }},
    };
}
