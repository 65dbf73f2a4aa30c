#include "agents/tools/MCPAppReports.h"

#include "agents/tools/MCPText.h"
#include "agents/tools/MCPToolContext.h"
#include "core/AppStore.h"
#include "core/PathResolution.h"
#include "core/PortDecisions.h"
#include "core/ProcessManager.h"
#include "env/EnvDefinitions.h"
#include "env/EnvDiscovery.h"
#include "env/EnvSyntax.h"
#include "stack/ReadinessTracker.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <algorithm>

QJsonObject MCPAppInfo::toJSON() const
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("folder"), folder},
                       {QStringLiteral("command"), command},
                       {QStringLiteral("status"), status}};
    if (ready)
        object.insert(QStringLiteral("ready"), *ready);
    if (secondsToReady)
        object.insert(QStringLiteral("secondsToReady"), *secondsToReady);
    if (url)
        object.insert(QStringLiteral("url"), *url);
    if (resolvedURL)
        object.insert(QStringLiteral("resolvedURL"), *resolvedURL);
    if (envFiles)
        object.insert(QStringLiteral("envFiles"), QJsonArray::fromStringList(*envFiles));
    if (port)
        object.insert(QStringLiteral("port"), int(*port));
    if (portInUseBy)
        object.insert(QStringLiteral("portInUseBy"), *portInUseBy);
    return object;
}

std::expected<AppEntry, MCPToolError> MCPAppReports::findApp(const MCPToolContext& context,
                                                             const QString& value)
{
    const QString wanted = MCPText::trimBlanks(value);
    if (std::optional<AppEntry> app = context.store()->find(wanted))
        return *std::move(app);
    for (const AppEntry& app : context.store()->apps()) {
        if (app.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return app;
    }
    return std::unexpected(MCPToolError::appNotFound(value));
}

std::expected<AppEntry, MCPToolError> MCPAppReports::appArgument(const MCPToolContext& context,
                                                                 const MCPArguments& arguments)
{
    const std::optional<QString> value = arguments.string(QStringLiteral("app"));
    if (!value)
        return std::unexpected(MCPToolError::missingArgument(QStringLiteral("app")));
    return findApp(context, *value);
}

std::expected<EditableEnvFile, MCPToolError>
MCPAppReports::resolveEnvFile(const AppEntry& app, const std::optional<QString>& file)
{
    const QString argument = QStringLiteral("file");
    const auto outside = [&] {
        return std::unexpected(MCPToolError::invalidArgument(
            argument, QStringLiteral("use a path relative to the app folder, without '..'")));
    };
    // Agents reach only files inside the app's folder, also through symbolic links and whatever
    // the configured names say.
    const auto inside =
        [&](const EditableEnvFile& chosen) -> std::expected<EditableEnvFile, MCPToolError> {
        if (!PathResolution::isInside(app.folder, chosen.url))
            return outside();
        return chosen;
    };
    const QList<EditableEnvFile> files = editableEnvFiles(app);
    if (!file) {
        if (files.isEmpty())
            return std::unexpected(MCPToolError::invalidArgument(
                argument, QStringLiteral("the app has no .env file")));
        return inside(files.first());
    }
    if (file->startsWith(QLatin1Char('/'))
        || file->split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return outside();
    for (const EditableEnvFile& candidate : files) {
        if (candidate.name == *file)
            return inside(candidate);
    }
    const QString path = QDir(app.folder).filePath(*file);
    // Anything at the path counts, a dangling symbolic link too.
    const QFileInfo info(path);
    return inside(EditableEnvFile{*file, path, info.exists() || info.isSymLink()});
}

QString MCPAppReports::statusText(AppProcess::Status status)
{
    switch (status.kind) {
    case AppProcess::Status::Kind::stopped:
        return QStringLiteral("stopped");
    case AppProcess::Status::Kind::running:
        return QStringLiteral("running");
    case AppProcess::Status::Kind::stopping:
        return QStringLiteral("stopping");
    case AppProcess::Status::Kind::failed:
        return QStringLiteral("failed (exit code ") + QString::number(status.code)
               + QLatin1Char(')');
    }
    return {};
}

QString MCPAppReports::statusText(const MCPToolContext& context, const QString& appID)
{
    return statusText(context.processManager()->process(appID)->status());
}

MCPAppInfo MCPAppReports::appInfo(const MCPToolContext& context, const AppEntry& app)
{
    MCPAppInfo info;
    info.id = app.id;
    info.name = app.name;
    info.folder = app.folder;
    info.command = app.command;
    info.url = app.url;
    if (const std::optional<URLResolution> resolution = appURLResolution(app)) {
        if (const std::optional<QUrl> url = resolution->url())
            info.resolvedURL = url->toString();
    }
    info.status = statusText(context, app.id);
    return info;
}

MCPAppInfo MCPAppReports::appInfoWithReadiness(const MCPToolContext& context, const AppEntry& app)
{
    MCPAppInfo info = appInfo(context, app);
    const ReadinessState readiness = context.readiness()->state(app.id);
    info.ready = readiness.isReady();
    info.secondsToReady = readiness.secondsToReady;
    return info;
}

QCoro::Task<MCPAppInfo> MCPAppReports::detailedAppInfo(QPointer<MCPToolContext> context,
                                                       AppEntry app)
{
    MCPAppInfo info = appInfoWithReadiness(*context, app);
    QStringList envFiles;
    for (const EditableEnvFile& file : editableEnvFiles(app))
        envFiles.append(file.exists ? file.name : file.name + QStringLiteral(" (not created yet)"));
    info.envFiles = envFiles;
    info.port = appPort(app);
    if (!info.port)
        co_return info;

    const MCPToolContext::ListenerSearch search = context->listenerSearch();
    const QList<PortOwner> owners = co_await search(*info.port);
    if (!context)
        co_return info;
    if (const auto conflict =
            PortDecisions::conflict(owners, context->processManager()->runningGroups(), app.id))
        info.portInUseBy = conflict->owner.name + QStringLiteral(" (PID ")
                           + QString::number(conflict->owner.pid) + QLatin1Char(')');
    co_return info;
}

QStringList MCPAppReports::sensitiveValues(const MCPToolContext& context, const AppEntry& app)
{
    QStringList values;
    if (context.settings().allowSensitiveValues())
        return values;
    QSet<QString> seen;
    // Every definition in every file, not only the one that wins: an overridden or duplicate
    // secret may still be what the app prints.
    for (const auto& [key, value] : envDefinitions(app)) {
        // Shorter values would mask ordinary words and numbers all over a log.
        if (isSensitiveKey(key) && value.size() >= 4 && !seen.contains(value)) {
            seen.insert(value);
            values.append(value);
        }
    }
    std::stable_sort(values.begin(), values.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return values;
}
