// detect_project, list_env_files and read_env.

#include "agents/MCPService.h"
#include "agents/tools/MCPEnvVariable.h"
#include "agents/tools/MCPText.h"
#include "agents/tools/ReadTools.h"
#include "core/Paths.h"
#include "env/EnvDiscovery.h"
#include "env/EnvStore.h"
#include "env/EnvSyntax.h"
#include "env/ProjectDetector.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>

QCoro::Task<MCPTool::Result> ReadTools::detectProject(MCPArguments arguments)
{
    const std::optional<QString> given = arguments.string(QStringLiteral("folder"));
    if (!given)
        co_return std::unexpected(
            MCPToolError::missingArgument(QStringLiteral("folder")).description());
    const QString folder = Paths::expandTilde(*given);
    if (!QFileInfo(folder).isDir())
        co_return std::unexpected(
            MCPToolError::invalidArgument(QStringLiteral("folder"),
                                          QStringLiteral("the folder does not exist"))
                .description());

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
    co_return MCPToolOutput{summary, data};
}

QCoro::Task<MCPTool::Result> ReadTools::listEnvFiles(QPointer<MCPService> service,
                                                     MCPArguments arguments)
{
    const auto app = service->appArgument(arguments);
    if (!app)
        co_return std::unexpected(app.error().description());
    QJsonArray files;
    QStringList names;
    for (const EditableEnvFile& file : editableEnvFiles(*app)) {
        files.append(QJsonObject{{QStringLiteral("name"), file.name},
                                 {QStringLiteral("exists"), file.exists}});
        names.append(file.exists ? file.name : file.name + QStringLiteral(" (not created yet)"));
    }
    co_return MCPToolOutput{names.join(QStringLiteral(", ")),
                            QJsonObject{{QStringLiteral("files"), files}}};
}

QCoro::Task<MCPTool::Result> ReadTools::readEnv(QPointer<MCPService> service,
                                                MCPArguments arguments)
{
    const auto app = service->appArgument(arguments);
    if (!app)
        co_return std::unexpected(app.error().description());
    const auto file = MCPService::resolveEnvFile(*app, arguments.string(QStringLiteral("file")));
    if (!file)
        co_return std::unexpected(file.error().description());
    if (!file->exists)
        co_return MCPToolOutput{file->name + QStringLiteral(" does not exist yet."),
                                QJsonObject{{QStringLiteral("file"), file->name},
                                            {QStringLiteral("variables"), QJsonArray()}}};

    const EnvStore store(file->url, QDir(service->envBackupRoot()).filePath(app->id));
    const auto loaded = store.load();
    if (!loaded)
        co_return std::unexpected(loaded.error().description());

    const EnvDocument& document = loaded->document;
    const bool showSensitive = service->settings().allowSensitiveValues();
    // The first definition of each key, to mark the later ones in one pass.
    QHash<QString, qsizetype> firstLine;
    QJsonArray records;
    QStringList lines;
    for (qsizetype i = 0; i < document.lines().size(); ++i) {
        const EnvLine& content = document.lines().at(i).content;
        MCPEnvVariable variable;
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
    co_return MCPToolOutput{summary, QJsonObject{{QStringLiteral("file"), file->name},
                                                 {QStringLiteral("variables"), records}}};
}
