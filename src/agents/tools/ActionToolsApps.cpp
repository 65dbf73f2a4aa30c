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
    const AppEntry current = *found;

    AppEntry changed = current;
    if (const auto name = arguments.string(QStringLiteral("name")))
        changed.name = *name;
    if (const auto folder = arguments.string(QStringLiteral("folder")))
        changed.folder = Paths::expandTilde(*folder);
    if (const auto command = arguments.string(QStringLiteral("command")))
        changed.command = *command;
    if (arguments.values().contains(QStringLiteral("url")))
        changed.url = arguments.string(QStringLiteral("url"));
    if (const auto envFiles = arguments.stringArray(QStringLiteral("env_files")))
        changed.envFiles = *envFiles;
    if (arguments.values().contains(QStringLiteral("notes")))
        changed.notes = arguments.string(QStringLiteral("notes")).value_or(QString());

    const auto valid = service->store()->validate(changed);
    if (!valid)
        co_return failure(valid.error().description());

    const bool commandChanged = valid->command != current.command;
    const bool folderChanged = valid->folder != current.folder;
    if (!commandChanged && !folderChanged) {
        const auto stored = service->store()->update(*valid);
        if (!stored)
            co_return failure(stored.error().description());
        co_return MCPToolOutput{QStringLiteral("Updated ") + stored->name + QLatin1Char('.'),
                                service->appInfo(*stored).toJSON()};
    }

    QStringList details;
    if (commandChanged)
        details << QStringLiteral("Comando attuale: ") + current.command
                << QStringLiteral("Nuovo comando: ") + valid->command;
    if (folderChanged)
        details << QStringLiteral("Cartella attuale: ") + current.folder
                << QStringLiteral("Nuova cartella: ") + valid->folder;
    ActionSteps::Step denied = co_await ActionSteps::askUser(
        service, context, QStringLiteral("modificare l'app ") + quoted(current.name), details,
        QStringLiteral("Modifica"));
    if (denied)
        co_return std::move(*denied);

    const auto stored = service->store()->update(*valid);
    if (!stored)
        co_return failure(stored.error().description());
    if (auto forgotten = service->settings().forgetTrust(stored->id); !forgotten)
        co_return failure(forgotten.error());
    QString summary = QStringLiteral("Updated ") + stored->name + QLatin1Char('.');
    if (service->processManager()->process(stored->id)->isActive())
        summary += QStringLiteral(" It is running with the old configuration: restart it to apply "
                                  "the change.");
    co_return MCPToolOutput{summary, service->appInfo(*stored).toJSON()};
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
