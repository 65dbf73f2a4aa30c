#pragma once

#include "agents/tools/MCPArguments.h"
#include "agents/tools/MCPToolError.h"
#include "core/AppEntry.h"
#include "core/AppProcess.h"
#include "env/EditableEnvFile.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <expected>
#include <optional>
#include <qcoro/qcorotask.h>

class MCPToolContext;

// An app as described to agents. envFiles, port and portInUseBy belong to the detailed form.
struct MCPAppInfo
{
    QString id;
    QString name;
    QString folder;
    QString command;
    std::optional<QString> url;
    std::optional<QString> resolvedURL;
    QString status;
    std::optional<QStringList> envFiles;
    std::optional<quint16> port;
    std::optional<QString> portInUseBy;
    // Only in list_apps and get_app, whose answers carry it; secondsToReady once ready.
    std::optional<bool> ready;
    std::optional<double> secondsToReady;

    bool operator==(const MCPAppInfo&) const = default;

    // Keys are the field names; absent optionals are left out.
    [[nodiscard]] QJsonObject toJSON() const;
};

// How the tools find the app an agent names, and what they tell agents about it: its
// description, its status, the .env file a call works on and the values to mask in its output.
class MCPAppReports
{
public:
    // Spaces and tabs trimmed; the first app whose id is exactly the value, else the first whose
    // name matches ignoring case. The error quotes the value as given.
    [[nodiscard]] static std::expected<AppEntry, MCPToolError>
    findApp(const MCPToolContext& context, const QString& value);
    // The "app" argument read and looked up.
    [[nodiscard]] static std::expected<AppEntry, MCPToolError>
    appArgument(const MCPToolContext& context, const MCPArguments& arguments);
    // The file named by the "file" argument inside the app's folder, else the app's first
    // editable .env file.
    [[nodiscard]] static std::expected<EditableEnvFile, MCPToolError>
    resolveEnvFile(const AppEntry& app, const std::optional<QString>& file);
    // The short description: configuration, resolved URL and status.
    [[nodiscard]] static MCPAppInfo appInfo(const MCPToolContext& context, const AppEntry& app);
    // The same, with whether the app is ready.
    [[nodiscard]] static MCPAppInfo appInfoWithReadiness(const MCPToolContext& context,
                                                         const AppEntry& app);
    // The detailed description, with readiness, .env files, port and who else listens on it.
    // Awaits the port search; safe to await after the context is gone (the port is then not
    // judged).
    [[nodiscard]] static QCoro::Task<MCPAppInfo> detailedAppInfo(QPointer<MCPToolContext> context,
                                                                 AppEntry app);
    [[nodiscard]] static QString statusText(const MCPToolContext& context, const QString& appID);
    [[nodiscard]] static QString statusText(AppProcess::Status status);
    // Values of the app's sensitive .env variables with at least 4 characters, longest first;
    // none when the user lets agents see them.
    [[nodiscard]] static QStringList sensitiveValues(const MCPToolContext& context,
                                                     const AppEntry& app);
};
