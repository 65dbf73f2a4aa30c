#include "agents/tools/ProjectReadTools.h"

#include "agents/tools/MCPAppReports.h"
#include "agents/tools/MCPText.h"
#include "agents/tools/MCPToolContext.h"
#include "core/Paths.h"
#include "env/EnvDiscovery.h"
#include "env/EnvStore.h"
#include "env/EnvSyntax.h"
#include "env/ProjectDetector.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>

namespace {

// One variable of a .env file as read_env returns it.
struct EnvVariable
{
    // The 1-based physical line on which the definition starts.
    qsizetype line = 0;
    QString key;
    // The decoded value, or the mask.
    QString value;
    bool masked = false;
    // For a later definition of a key, the physical line of the first one.
    std::optional<qsizetype> ignoredDuplicateOfLine;

    // Keys are the field names; ignoredDuplicateOfLine is left out for a first definition.
    [[nodiscard]] QJsonObject toJSON() const
    {
        QJsonObject object{{QStringLiteral("line"), qint64(line)},
                           {QStringLiteral("key"), key},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("masked"), masked}};
        if (ignoredDuplicateOfLine)
            object.insert(QStringLiteral("ignoredDuplicateOfLine"),
                          qint64(*ignoredDuplicateOfLine));
        return object;
    }
};

QCoro::Task<MCPToolOutput> detectProject(QPointer<MCPToolContext>, MCPArguments arguments,
                                         MCPCallContext)
{
    const std::optional<QString> given = arguments.string(QStringLiteral("folder"));
    if (!given)
        co_return MCPToolOutput::failure(MCPToolError::missingArgument(QStringLiteral("folder")));
    const QString folder = Paths::expandTilde(*given);
    if (!QFileInfo(folder).isDir())
        co_return MCPToolOutput::failure(MCPToolError::invalidArgument(
            QStringLiteral("folder"), QStringLiteral("the folder does not exist")));

    const ProjectDetection detection = ProjectDetector::detect(folder);
    QJsonArray proposals;
    QStringList lines;
    for (const DetectedCommand& command : detection.commands) {
        const QString reliability = detectionReliabilityName(command.reliability);
        QJsonObject proposal{{QStringLiteral("command"), command.command},
                             {QStringLiteral("source"), command.source},
                             {QStringLiteral("reliability"), reliability}};
        if (command.note)
            proposal.insert(QStringLiteral("note"), *command.note);
        proposals.append(proposal);
        lines.append(QStringLiteral("- ") + command.command + QStringLiteral(" (") + command.source
                     + QStringLiteral(", ") + reliability + QLatin1Char(')'));
    }
    QJsonObject data{{QStringLiteral("name"), detection.name},
                     {QStringLiteral("commands"), proposals}};
    QString summary = QStringLiteral("Name: ") + detection.name;
    if (detection.url) {
        data.insert(QStringLiteral("url"), *detection.url);
        summary += QStringLiteral(". URL: ") + *detection.url;
    }
    summary += lines.isEmpty() ? QStringLiteral(". No start command recognised.")
                               : QStringLiteral(". Commands:\n") + lines.join(QLatin1Char('\n'));
    co_return MCPToolOutput::reply(summary, data);
}

MCPTool detectProjectTool()
{
    return {
        QStringLiteral("detect_project"),
        QStringLiteral("Suggest start commands, name and URL for a project folder by looking at "
                       "package.json, Python entry points, Makefile, Docker Compose, scripts and "
                       "README. Nothing is executed."),
        MCPToolGroup::read,
        MCPTool::schemaOf(
            {MCPTool::stringArgument(QStringLiteral("folder"),
                                     QStringLiteral("Absolute path of the project folder."))},
            {QStringLiteral("folder")}),
        &detectProject};
}

QCoro::Task<MCPToolOutput> listEnvFiles(QPointer<MCPToolContext> context, MCPArguments arguments,
                                        MCPCallContext)
{
    const auto app = MCPAppReports::appArgument(*context, arguments);
    if (!app)
        co_return MCPToolOutput::failure(app.error());
    QJsonArray files;
    QStringList names;
    for (const EditableEnvFile& file : editableEnvFiles(*app)) {
        files.append(QJsonObject{{QStringLiteral("name"), file.name},
                                 {QStringLiteral("exists"), file.exists}});
        names.append(file.exists ? file.name : file.name + QStringLiteral(" (not created yet)"));
    }
    co_return MCPToolOutput::reply(names.join(QStringLiteral(", ")),
                                   QJsonObject{{QStringLiteral("files"), files}});
}

MCPTool listEnvFilesTool()
{
    return {QStringLiteral("list_env_files"),
            QStringLiteral("The .env files of an app: the configured ones, or those found in its "
                           "folder."),
            MCPToolGroup::read,
            MCPTool::schemaOf({MCPTool::appArgument()}, {QStringLiteral("app")}), &listEnvFiles};
}

QCoro::Task<MCPToolOutput> readEnv(QPointer<MCPToolContext> context, MCPArguments arguments,
                                   MCPCallContext)
{
    const auto app = MCPAppReports::appArgument(*context, arguments);
    if (!app)
        co_return MCPToolOutput::failure(app.error());
    const auto file = MCPAppReports::resolveEnvFile(*app, arguments.string(QStringLiteral("file")));
    if (!file)
        co_return MCPToolOutput::failure(file.error());
    if (!file->exists)
        co_return MCPToolOutput::reply(file->name + QStringLiteral(" does not exist yet."),
                                       QJsonObject{{QStringLiteral("file"), file->name},
                                                   {QStringLiteral("variables"), QJsonArray()}});

    const EnvStore store(file->url, QDir(context->envBackupRoot()).filePath(app->id));
    const auto loaded = store.load();
    if (!loaded)
        co_return MCPToolOutput::failure(loaded.error());

    const EnvDocument& document = loaded->document;
    const bool showSensitive = context->settings().allowSensitiveValues();
    // The first definition of each key, to mark the later ones in one pass.
    QHash<QString, qsizetype> firstLine;
    QJsonArray records;
    QStringList lines;
    for (qsizetype i = 0; i < document.lines().size(); ++i) {
        const EnvLine& content = document.lines().at(i).content;
        EnvVariable variable;
        if (const auto* entry = std::get_if<EnvEntry>(&content)) {
            variable.key = entry->key();
            variable.value = entry->value();
        } else if (const auto* multiline = std::get_if<EnvMultiline>(&content)) {
            variable.key = multiline->key;
            variable.value = multiline->value;
        } else {
            continue;
        }
        variable.line = document.physicalLineNumber(i);
        if (const auto first = firstLine.constFind(variable.key); first != firstLine.cend())
            variable.ignoredDuplicateOfLine = *first;
        else
            firstLine.insert(variable.key, variable.line);
        if (!showSensitive && isSensitiveKey(variable.key)) {
            variable.value = MCPText::mask;
            variable.masked = true;
        }
        records.append(variable.toJSON());
        QString line = variable.key + QLatin1Char('=') + variable.value;
        if (variable.ignoredDuplicateOfLine)
            line += QStringLiteral(" (ignored, duplicate of line ")
                    + QString::number(*variable.ignoredDuplicateOfLine) + QLatin1Char(')');
        lines.append(line);
    }
    const QString summary = file->name + QStringLiteral(": ") + QString::number(records.size())
                            + QStringLiteral(" variables\n") + lines.join(QLatin1Char('\n'));
    co_return MCPToolOutput::reply(summary, QJsonObject{{QStringLiteral("file"), file->name},
                                                        {QStringLiteral("variables"), records}});
}

MCPTool readEnvTool()
{
    return {QStringLiteral("read_env"),
            QStringLiteral("Variables of an app's .env file. Values of sensitive keys (SECRET, "
                           "TOKEN, PASSWORD, KEY, PRIVATE, CREDENTIAL) are masked unless the user "
                           "allowed them. Duplicates after the first are marked as ignored."),
            MCPToolGroup::read,
            MCPTool::schemaOf({MCPTool::appArgument(),
                               MCPTool::stringArgument(
                                   QStringLiteral("file"),
                                   QStringLiteral("File name relative to the app folder, e.g. "
                                                  ".env.local. Default: the first .env file."))},
                              {QStringLiteral("app")}),
            &readEnv};
}

} // namespace

QList<MCPTool> ProjectReadTools::tools()
{
    return {detectProjectTool(), listEnvFilesTool(), readEnvTool()};
}
