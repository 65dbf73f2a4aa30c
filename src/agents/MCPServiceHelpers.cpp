// The lookups and descriptions that every agent tool shares.

#include "agents/MCPService.h"
#include "agents/tools/MCPText.h"
#include "core/AppStore.h"
#include "core/PortDecisions.h"
#include "core/PortGuard.h"
#include "core/ProcessManager.h"
#include "env/EnvDiscovery.h"
#include "env/EnvSyntax.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

std::expected<AppEntry, MCPToolError> MCPService::findApp(const QString& value) const
{
    const QString wanted = MCPText::trimBlanks(value);
    if (std::optional<AppEntry> app = m_store->find(wanted))
        return *std::move(app);
    for (const AppEntry& app : m_store->apps()) {
        if (app.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return app;
    }
    return std::unexpected(MCPToolError::appNotFound(value));
}

std::expected<AppEntry, MCPToolError> MCPService::appArgument(const MCPArguments& arguments) const
{
    const std::optional<QString> value = arguments.string(QStringLiteral("app"));
    if (!value)
        return std::unexpected(MCPToolError::missingArgument(QStringLiteral("app")));
    return findApp(*value);
}

std::expected<EditableEnvFile, MCPToolError>
MCPService::resolveEnvFile(const AppEntry& app, const std::optional<QString>& file)
{
    const QString argument = QStringLiteral("file");
    const QList<EditableEnvFile> files = editableEnvFiles(app);
    if (!file) {
        if (files.isEmpty())
            return std::unexpected(MCPToolError::invalidArgument(
                argument, QStringLiteral("the app has no .env file")));
        return files.first();
    }
    // Agents may name any file inside the app's folder, never one outside it.
    if (file->startsWith(QLatin1Char('/'))
        || file->split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return std::unexpected(MCPToolError::invalidArgument(
            argument, QStringLiteral("use a path relative to the app folder, without '..'")));
    for (const EditableEnvFile& candidate : files) {
        if (candidate.name == *file)
            return candidate;
    }
    const QString path = QDir(app.folder).filePath(*file);
    // Anything at the path counts, a dangling symbolic link too.
    const QFileInfo info(path);
    return EditableEnvFile{*file, path, info.exists() || info.isSymLink()};
}

QString MCPService::statusText(AppProcess::Status status)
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

QString MCPService::statusText(const QString& appID) const
{
    return statusText(m_processManager->process(appID)->status());
}

MCPAppInfo MCPService::appInfo(const AppEntry& app) const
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
    info.status = statusText(app.id);
    return info;
}

QCoro::Task<MCPAppInfo> MCPService::detailedAppInfo(AppEntry app)
{
    MCPAppInfo info = appInfo(app);
    QStringList envFiles;
    for (const EditableEnvFile& file : editableEnvFiles(app))
        envFiles.append(file.exists ? file.name : file.name + QStringLiteral(" (not created yet)"));
    info.envFiles = envFiles;
    info.port = appPort(app);
    if (!info.port)
        co_return info;

    const QPointer<MCPService> self(this);
    const ListenerSearch search = m_listenerSearch;
    const QList<PortOwner> owners = co_await search(*info.port);
    if (!self)
        co_return info;
    if (const auto conflict =
            PortDecisions::conflict(owners, m_processManager->runningGroups(), app.id))
        info.portInUseBy = conflict->owner.name + QStringLiteral(" (PID ")
                           + QString::number(conflict->owner.pid) + QLatin1Char(')');
    co_return info;
}

QStringList MCPService::sensitiveValues(const AppEntry& app) const
{
    QStringList values;
    if (m_settings.allowSensitiveValues())
        return values;
    const QMap<QString, QString> merged = mergedEnvValues(app);
    for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
        // Shorter values would mask ordinary words and numbers all over a log.
        if (isSensitiveKey(it.key()) && it.value().size() >= 4)
            values.append(it.value());
    }
    std::stable_sort(values.begin(), values.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return values;
}
