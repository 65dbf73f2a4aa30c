#include "agents/tools/AppEditTools.h"

#include "agents/tools/ActionSteps.h"
#include "agents/tools/MCPAppReports.h"
#include "agents/tools/MCPToolContext.h"
#include "core/AppStore.h"
#include "core/Paths.h"
#include "core/ProcessManager.h"

namespace {

QString quoted(const QString& name)
{
    return QStringLiteral("«") + name + QStringLiteral("»");
}

// The entry with the fields the agent gave applied; the others as they are.
AppEntry withChanges(AppEntry entry, const MCPArguments& arguments)
{
    if (const auto name = arguments.string(QStringLiteral("name")))
        entry.name = *name;
    if (const auto folder = arguments.string(QStringLiteral("folder")))
        entry.folder = Paths::expandTilde(*folder);
    if (const auto command = arguments.string(QStringLiteral("command")))
        entry.command = *command;
    if (arguments.values().contains(QStringLiteral("url")))
        entry.url = arguments.string(QStringLiteral("url"));
    if (const auto envFiles = arguments.stringArray(QStringLiteral("env_files")))
        entry.envFiles = *envFiles;
    if (arguments.values().contains(QStringLiteral("notes")))
        entry.notes = arguments.string(QStringLiteral("notes")).value_or(QString());
    return entry;
}

// What the user is shown about a change of command or folder; empty when neither changes.
QStringList changeDetails(const AppEntry& current, const AppEntry& changed)
{
    QStringList details;
    if (changed.command != current.command)
        details << QStringLiteral("Comando attuale: ") + current.command
                << QStringLiteral("Nuovo comando: ") + changed.command;
    if (changed.folder != current.folder)
        details << QStringLiteral("Cartella attuale: ") + current.folder
                << QStringLiteral("Nuova cartella: ") + changed.folder;
    return details;
}

QCoro::Task<MCPToolOutput> addApp(QPointer<MCPToolContext> context, MCPArguments arguments,
                                  MCPCallContext call)
{
    AppEntry entry;
    const std::optional<QString> name = arguments.string(QStringLiteral("name"));
    if (!name)
        co_return MCPToolOutput::failure(MCPToolError::missingArgument(QStringLiteral("name")));
    const std::optional<QString> folder = arguments.string(QStringLiteral("folder"));
    if (!folder)
        co_return MCPToolOutput::failure(MCPToolError::missingArgument(QStringLiteral("folder")));
    const std::optional<QString> command = arguments.string(QStringLiteral("command"));
    if (!command)
        co_return MCPToolOutput::failure(MCPToolError::missingArgument(QStringLiteral("command")));
    entry.name = *name;
    entry.folder = Paths::expandTilde(*folder);
    entry.command = *command;
    entry.url = arguments.string(QStringLiteral("url"));
    entry.envFiles = arguments.stringArray(QStringLiteral("env_files")).value_or(QStringList());
    entry.notes = arguments.string(QStringLiteral("notes")).value_or(QString());

    const auto valid = context->store()->validate(entry);
    if (!valid)
        co_return MCPToolOutput::failure(valid.error());
    const QStringList details{QStringLiteral("Comando: ") + valid->command,
                              QStringLiteral("Cartella: ") + valid->folder};
    ActionSteps::Step denied = co_await ActionSteps::askUser(
        context, call, QStringLiteral("aggiungere l'app ") + quoted(valid->name), details,
        QStringLiteral("Aggiungi"));
    if (denied)
        co_return std::move(*denied);

    const auto stored = context->store()->add(*valid);
    if (!stored)
        co_return MCPToolOutput::failure(stored.error());
    // An approval left behind for an earlier app of the same id must not cover this one.
    if (auto forgotten = context->settings().forgetTrust(stored->id); !forgotten)
        co_return MCPToolOutput::failure(forgotten.error());
    co_return MCPToolOutput::reply(QStringLiteral("Added ") + stored->name
                                       + QStringLiteral(" with id ") + stored->id
                                       + QLatin1Char('.'),
                                   MCPAppReports::appInfo(*context, *stored).toJSON());
}

MCPTool addAppTool()
{
    const auto string = &MCPTool::stringArgument;
    return {QStringLiteral("add_app"),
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
                 {QStringLiteral("env_files"), QStringLiteral("array"),
                  QStringLiteral("Optional .env files relative to the folder. Empty: detected "
                                 "automatically.")},
                 string(QStringLiteral("notes"), QStringLiteral("Optional notes."))},
                {QStringLiteral("name"), QStringLiteral("folder"), QStringLiteral("command")}),
            &addApp};
}

QCoro::Task<MCPToolOutput> updateApp(QPointer<MCPToolContext> context, MCPArguments arguments,
                                     MCPCallContext call)
{
    const auto found = MCPAppReports::appArgument(*context, arguments);
    if (!found)
        co_return MCPToolOutput::failure(found.error());
    const QString appValue = *arguments.string(QStringLiteral("app"));
    AppEntry current = *found;
    // The command and folder change the user allowed, once asked.
    std::optional<QStringList> allowed;
    for (;;) {
        const auto valid = context->store()->validate(withChanges(current, arguments));
        if (!valid)
            co_return MCPToolOutput::failure(valid.error());
        const QStringList details = changeDetails(current, *valid);
        if (!details.isEmpty() && details != allowed) {
            // The user's answer covers only what was shown: a change made meanwhile by the user
            // or another agent to the command or folder is put to the user again.
            ActionSteps::Step denied = co_await ActionSteps::askUser(
                context, call, QStringLiteral("modificare l'app ") + quoted(current.name), details,
                QStringLiteral("Modifica"));
            if (denied)
                co_return std::move(*denied);
            allowed = details;
            // The agent's fields go onto the entry as it is now, not as it was before the wait.
            const std::optional<AppEntry> now = context->store()->find(current.id);
            if (!now)
                co_return MCPToolOutput::failure(MCPToolError::appNotFound(appValue));
            current = *now;
            continue;
        }

        const auto stored = context->store()->update(*valid);
        if (!stored)
            co_return MCPToolOutput::failure(stored.error());
        QString summary = QStringLiteral("Updated ") + stored->name + QLatin1Char('.');
        if (!details.isEmpty()) {
            if (auto forgotten = context->settings().forgetTrust(stored->id); !forgotten)
                co_return MCPToolOutput::failure(forgotten.error());
            if (context->processManager()->process(stored->id)->isActive())
                summary += QStringLiteral(" It is running with the old configuration: restart it "
                                          "to apply the change.");
        }
        co_return MCPToolOutput::reply(summary, MCPAppReports::appInfo(*context, *stored).toJSON());
    }
}

MCPTool updateAppTool()
{
    const auto string = &MCPTool::stringArgument;
    return {
        QStringLiteral("update_app"),
        QStringLiteral("Change an app's name, folder, command, URL, .env files or notes. Only "
                       "the given fields change. Changing the folder or the command asks the "
                       "user for confirmation."),
        MCPToolGroup::editApps,
        MCPTool::schemaOf(
            {MCPTool::appArgument(),
             string(QStringLiteral("name"), QStringLiteral("New display name.")),
             string(QStringLiteral("folder"), QStringLiteral("New absolute folder path.")),
             string(QStringLiteral("command"), QStringLiteral("New start command.")),
             string(QStringLiteral("url"), QStringLiteral("New URL; an empty string removes it.")),
             {QStringLiteral("env_files"), QStringLiteral("array"),
              QStringLiteral("New .env files; an empty list means automatic detection.")},
             string(QStringLiteral("notes"), QStringLiteral("New notes."))},
            {QStringLiteral("app")}),
        &updateApp};
}

QCoro::Task<MCPToolOutput> removeApp(QPointer<MCPToolContext> context, MCPArguments arguments,
                                     MCPCallContext call)
{
    const auto app = MCPAppReports::appArgument(*context, arguments);
    if (!app)
        co_return MCPToolOutput::failure(app.error());
    const QStringList details{QStringLiteral("La cartella ") + app->folder
                              + QStringLiteral(" non viene toccata.")};
    ActionSteps::Step denied = co_await ActionSteps::askUser(
        context, call, QStringLiteral("rimuovere l'app ") + quoted(app->name), details,
        QStringLiteral("Rimuovi"));
    if (denied)
        co_return std::move(*denied);

    if (context->processManager()->process(app->id)->isActive()) {
        context->processManager()->stop(app->id);
        co_await ActionSteps::waitWhileActive(context, app->id, ActionSteps::stopWait);
        if (!context)
            co_return ActionSteps::serviceGone();
    }
    // The removal goes on whatever the status after the wait.
    if (auto removed = context->store()->remove(app->id); !removed)
        co_return MCPToolOutput::failure(removed.error());
    if (auto forgotten = context->settings().forgetTrust(app->id); !forgotten)
        co_return MCPToolOutput::failure(forgotten.error());
    co_return MCPToolOutput::reply(QStringLiteral("Removed ") + app->name
                                   + QStringLiteral(". Its folder was not touched."));
}

MCPTool removeAppTool()
{
    return {
        QStringLiteral("remove_app"),
        QStringLiteral("Remove an app from Orvane Deploy (stopping it first). The project folder "
                       "is not touched. Asks the user for confirmation."),
        MCPToolGroup::editApps,
        MCPTool::schemaOf({MCPTool::appArgument()}, {QStringLiteral("app")}), &removeApp};
}

} // namespace

QList<MCPTool> AppEditTools::tools()
{
    return {addAppTool(), updateAppTool(), removeAppTool()};
}
