#include "agents/tools/EnvEditTools.h"

#include "agents/tools/ActionSteps.h"
#include "agents/tools/MCPAppReports.h"
#include "agents/tools/MCPText.h"
#include "agents/tools/MCPToolContext.h"
#include "core/ProcessManager.h"
#include "env/EnvEditorRegistry.h"
#include "env/EnvStore.h"
#include "env/EnvSyntax.h"

#include <QDir>

namespace {

MCPToolOutput multilineRefusal(const QString& key)
{
    return MCPToolOutput::failure(
        key + QStringLiteral(" has a multi-line value: edit it in a text editor."));
}

// What both tools read first, in this order: the app, the key, the value (set_env_var only)
// and the file.
struct Target
{
    AppEntry app;
    QString key;
    QString value;
    EditableEnvFile file;
};

enum class WithValue
{
    no,
    yes
};

std::expected<Target, MCPToolError> readTarget(const MCPToolContext& context,
                                               const MCPArguments& arguments, WithValue withValue)
{
    const auto app = MCPAppReports::appArgument(context, arguments);
    if (!app)
        return std::unexpected(app.error());
    const std::optional<QString> key = arguments.string(QStringLiteral("key"));
    if (!key)
        return std::unexpected(MCPToolError::missingArgument(QStringLiteral("key")));
    QString value;
    if (withValue == WithValue::yes) {
        // An empty value is a value; only a missing or non-text one is refused.
        const QJsonValue given = arguments.values().value(QStringLiteral("value"));
        if (!given.isString())
            return std::unexpected(MCPToolError::missingArgument(QStringLiteral("value")));
        value = given.toString();
    }
    const auto file = MCPAppReports::resolveEnvFile(*app, arguments.string(QStringLiteral("file")));
    if (!file)
        return std::unexpected(file.error());
    return Target{*app, *key, value, *file};
}

EnvStore storeFor(const MCPToolContext& context, const Target& target)
{
    return EnvStore(target.file.url, QDir(context.envBackupRoot()).filePath(target.app.id));
}

void noteWrite(const MCPToolContext& context, const Target& target)
{
    if (EnvEditorRegistry* editors = context.envEditors())
        editors->noteExternalWrite(target.file.url);
}

MCPToolArgument envKey()
{
    return MCPTool::stringArgument(QStringLiteral("key"), QStringLiteral("Variable name."));
}

MCPToolArgument envFile()
{
    return MCPTool::stringArgument(
        QStringLiteral("file"),
        QStringLiteral("File relative to the app folder. Default: the first .env file."));
}

QCoro::Task<MCPToolOutput> setEnvVar(QPointer<MCPToolContext> context, MCPArguments arguments,
                                     MCPCallContext)
{
    const auto target = readTarget(*context, arguments, WithValue::yes);
    if (!target)
        co_return MCPToolOutput::failure(target.error());
    const QString& value = target->value;

    const EnvStore store = storeFor(*context, *target);
    const auto loaded = store.load();
    if (!loaded)
        co_return MCPToolOutput::failure(loaded.error());
    EnvDocument document = loaded->document;
    const QString& key = target->key;
    const std::optional<qsizetype> index = document.firstIndex(key);
    const bool added = !index;
    if (index) {
        if (std::holds_alternative<EnvMultiline>(document.lines().at(*index).content))
            co_return multilineRefusal(key);
        if (auto set = document.setValue(*index, value); !set)
            co_return MCPToolOutput::failure(set.error());
    } else if (auto addition = document.addVariable(key, value); !addition) {
        co_return MCPToolOutput::failure(addition.error());
    }
    if (auto written = store.write(document, loaded->hash, false); !written)
        co_return MCPToolOutput::failure(written.error());
    noteWrite(*context, *target);

    const bool masked = isSensitiveKey(key) && !context->settings().allowSensitiveValues();
    QString summary = (added ? QStringLiteral("Added ") : QStringLiteral("Set ")) + key
                      + QLatin1Char('=') + (masked ? MCPText::mask : value) + QStringLiteral(" in ")
                      + target->file.name + QLatin1Char('.');
    if (context->processManager()->process(target->app.id)->isActive())
        summary += QLatin1Char(' ') + target->app.name
                   + QStringLiteral(" is running: restart it to apply the change.");
    co_return MCPToolOutput::reply(summary, QJsonObject{{QStringLiteral("file"), target->file.name},
                                                        {QStringLiteral("key"), key},
                                                        {QStringLiteral("added"), added}});
}

MCPTool setEnvVarTool()
{
    return {
        QStringLiteral("set_env_var"),
        QStringLiteral("Set a variable in an app's .env file, adding it at the end if missing. "
                       "Every other line is kept as it is; a backup is saved first. Fails if the "
                       "file changed in the meantime."),
        MCPToolGroup::editEnv,
        MCPTool::schemaOf({MCPTool::appArgument(), envKey(),
                           MCPTool::stringArgument(QStringLiteral("value"),
                                                   QStringLiteral("New value, on one line.")),
                           envFile()},
                          {QStringLiteral("app"), QStringLiteral("key"), QStringLiteral("value")}),
        &setEnvVar};
}

QCoro::Task<MCPToolOutput> deleteEnvVar(QPointer<MCPToolContext> context, MCPArguments arguments,
                                        MCPCallContext call)
{
    const auto target = readTarget(*context, arguments, WithValue::no);
    if (!target)
        co_return MCPToolOutput::failure(target.error());

    const EnvStore store = storeFor(*context, *target);
    const auto loaded = store.load();
    if (!loaded)
        co_return MCPToolOutput::failure(loaded.error());
    const QString& key = target->key;
    QList<qsizetype> definitions;
    bool multiline = false;
    const QList<EnvDocument::Line>& lines = loaded->document.lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lineKey(lines.at(i).content) == key) {
            definitions.append(i);
            multiline = multiline || std::holds_alternative<EnvMultiline>(lines.at(i).content);
        }
    }
    if (definitions.isEmpty())
        co_return MCPToolOutput::failure(key + QStringLiteral(" is not defined in ")
                                         + target->file.name + QLatin1Char('.'));
    if (multiline)
        co_return multilineRefusal(key);

    ActionSteps::Step denied = co_await ActionSteps::askUser(
        context, call,
        QStringLiteral("eliminare ") + key + QStringLiteral(" da ") + target->file.name
            + QStringLiteral(" di «") + target->app.name + QStringLiteral("»"),
        QStringList(), QStringLiteral("Elimina"));
    if (denied)
        co_return std::move(*denied);

    // Written against what was loaded before the question: a change made while the user decided
    // fails the call rather than being lost.
    EnvDocument document = loaded->document;
    for (auto it = definitions.crbegin(); it != definitions.crend(); ++it) {
        if (auto removed = document.removeEntry(*it); !removed)
            co_return MCPToolOutput::failure(removed.error());
    }
    if (auto written = store.write(document, loaded->hash, false); !written)
        co_return MCPToolOutput::failure(written.error());
    noteWrite(*context, *target);
    const qsizetype count = definitions.size();
    co_return MCPToolOutput::reply(
        QStringLiteral("Deleted ") + key + QStringLiteral(" from ") + target->file.name
        + QStringLiteral(" (") + QString::number(count)
        + (count == 1 ? QStringLiteral(" line).") : QStringLiteral(" lines).")));
}

MCPTool deleteEnvVarTool()
{
    return {
        QStringLiteral("delete_env_var"),
        QStringLiteral("Delete a variable (every definition of it) from an app's .env file. Asks "
                       "the user for confirmation; a backup is saved first."),
        MCPToolGroup::editEnv,
        MCPTool::schemaOf({MCPTool::appArgument(), envKey(), envFile()},
                          {QStringLiteral("app"), QStringLiteral("key")}),
        &deleteEnvVar};
}

} // namespace

QList<MCPTool> EnvEditTools::tools()
{
    return {setEnvVarTool(), deleteEnvVarTool()};
}
