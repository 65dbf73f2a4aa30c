// add_app, update_app and remove_app. Entries are validated before the user is asked, so the
// user is never asked about an entry that cannot be stored.

#include "agents/MCPService.h"
#include "agents/tools/ActionSteps.h"
#include "agents/tools/ActionTools.h"
#include "core/AppStore.h"
#include "core/Paths.h"
#include "core/ProcessManager.h"

namespace {

MCPTool::Result failure(const QString& description)
{
    return std::unexpected(description);
}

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

} // namespace

QCoro::Task<MCPTool::Result> ActionTools::addApp(QPointer<MCPService> service,
                                                 MCPArguments arguments, MCPCallContext context)
{
    AppEntry entry;
    const std::optional<QString> name = arguments.string(QStringLiteral("name"));
    if (!name)
        co_return failure(MCPToolError::missingArgument(QStringLiteral("name")).description());
    const std::optional<QString> folder = arguments.string(QStringLiteral("folder"));
    if (!folder)
        co_return failure(MCPToolError::missingArgument(QStringLiteral("folder")).description());
    const std::optional<QString> command = arguments.string(QStringLiteral("command"));
    if (!command)
        co_return failure(MCPToolError::missingArgument(QStringLiteral("command")).description());
    entry.name = *name;
    entry.folder = Paths::expandTilde(*folder);
    entry.command = *command;
    entry.url = arguments.string(QStringLiteral("url"));
    entry.envFiles = arguments.stringArray(QStringLiteral("env_files")).value_or(QStringList());
    entry.notes = arguments.string(QStringLiteral("notes")).value_or(QString());

    const auto valid = service->store()->validate(entry);
    if (!valid)
        co_return failure(valid.error().description());
    const QStringList details{QStringLiteral("Comando: ") + valid->command,
                              QStringLiteral("Cartella: ") + valid->folder};
    ActionSteps::Step denied = co_await ActionSteps::askUser(
        service, context, QStringLiteral("aggiungere l'app ") + quoted(valid->name), details,
        QStringLiteral("Aggiungi"));
    if (denied)
        co_return std::move(*denied);

    const auto stored = service->store()->add(*valid);
    if (!stored)
        co_return failure(stored.error().description());
    // An approval left behind for an earlier app of the same id must not cover this one.
    if (auto forgotten = service->settings().forgetTrust(stored->id); !forgotten)
        co_return failure(forgotten.error());
    co_return MCPToolOutput{QStringLiteral("Added ") + stored->name + QStringLiteral(" with id ")
                                + stored->id + QLatin1Char('.'),
                            service->appInfo(*stored).toJSON()};
}

QCoro::Task<MCPTool::Result> ActionTools::updateApp(QPointer<MCPService> service,
                                                    MCPArguments arguments, MCPCallContext context)
{
    const auto found = service->appArgument(arguments);
    if (!found)
        co_return failure(found.error().description());
    const QString appValue = *arguments.string(QStringLiteral("app"));
    AppEntry current = *found;
    // The command and folder change the user allowed, once asked.
    std::optional<QStringList> allowed;
    for (;;) {
        const auto valid = service->store()->validate(withChanges(current, arguments));
        if (!valid)
            co_return failure(valid.error().description());
        const QStringList details = changeDetails(current, *valid);
        if (!details.isEmpty() && details != allowed) {
            // The user's answer covers only what was shown: a change made meanwhile by the user
            // or another agent to the command or folder is put to the user again.
            ActionSteps::Step denied = co_await ActionSteps::askUser(
                service, context, QStringLiteral("modificare l'app ") + quoted(current.name),
                details, QStringLiteral("Modifica"));
            if (denied)
                co_return std::move(*denied);
            allowed = details;
            // The agent's fields go onto the entry as it is now, not as it was before the wait.
            const std::optional<AppEntry> now = service->store()->find(current.id);
            if (!now)
                co_return failure(MCPToolError::appNotFound(appValue).description());
            current = *now;
            continue;
        }

        const auto stored = service->store()->update(*valid);
        if (!stored)
            co_return failure(stored.error().description());
        QString summary = QStringLiteral("Updated ") + stored->name + QLatin1Char('.');
        if (!details.isEmpty()) {
            if (auto forgotten = service->settings().forgetTrust(stored->id); !forgotten)
                co_return failure(forgotten.error());
            if (service->processManager()->process(stored->id)->isActive())
                summary += QStringLiteral(" It is running with the old configuration: restart it "
                                          "to apply the change.");
        }
        co_return MCPToolOutput{summary, service->appInfo(*stored).toJSON()};
    }
}

QCoro::Task<MCPTool::Result> ActionTools::removeApp(QPointer<MCPService> service,
                                                    MCPArguments arguments, MCPCallContext context)
{
    const auto app = service->appArgument(arguments);
    if (!app)
        co_return failure(app.error().description());
    const QStringList details{QStringLiteral("La cartella ") + app->folder
                              + QStringLiteral(" non viene toccata.")};
    ActionSteps::Step denied = co_await ActionSteps::askUser(
        service, context, QStringLiteral("rimuovere l'app ") + quoted(app->name), details,
        QStringLiteral("Rimuovi"));
    if (denied)
        co_return std::move(*denied);

    if (service->processManager()->process(app->id)->isActive()) {
        service->processManager()->stop(app->id);
        co_await ActionSteps::waitWhileActive(service, app->id, ActionSteps::stopWait);
        if (!service)
            co_return ActionSteps::serviceGone();
    }
    // The removal goes on whatever the status after the wait.
    if (auto removed = service->store()->remove(app->id); !removed)
        co_return failure(removed.error().description());
    if (auto forgotten = service->settings().forgetTrust(app->id); !forgotten)
        co_return failure(forgotten.error());
    co_return MCPToolOutput{QStringLiteral("Removed ") + app->name
                                + QStringLiteral(". Its folder was not touched."),
                            std::nullopt};
}
