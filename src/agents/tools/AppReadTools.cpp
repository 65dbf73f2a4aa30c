#include "agents/tools/AppReadTools.h"

#include "agents/tools/MCPAppReports.h"
#include "agents/tools/MCPText.h"
#include "agents/tools/MCPToolContext.h"
#include "core/AppStore.h"
#include "core/ProcessManager.h"

#include <QJsonArray>
#include <algorithm>

namespace {

constexpr qint64 defaultLogLines = 200;
constexpr qint64 maximumLogLines = 2000;

const QString middleDot = QStringLiteral(" \u00b7 ");

QString logPrefix(LogLine::Source source)
{
    switch (source) {
    case LogLine::Source::standardOutput:
        return {};
    case LogLine::Source::standardError:
        return QStringLiteral("[stderr] ");
    case LogLine::Source::system:
        return QStringLiteral("[orvane] ");
    }
    return {};
}

QCoro::Task<MCPToolOutput> listApps(QPointer<MCPToolContext> context, MCPArguments, MCPCallContext)
{
    const QList<AppEntry>& apps = context->store()->apps();
    QJsonArray records;
    QStringList lines;
    for (const AppEntry& app : apps) {
        const MCPAppInfo info = MCPAppReports::appInfoWithReadiness(*context, app);
        records.append(info.toJSON());
        lines.append(QStringLiteral("- ") + app.name + QStringLiteral(" [") + app.id
                     + QStringLiteral("]: ") + info.status + middleDot + app.command);
    }
    const QString summary = apps.isEmpty()
                                ? QStringLiteral("No apps registered.")
                                : QString::number(apps.size()) + QStringLiteral(" apps:\n")
                                      + lines.join(QLatin1Char('\n'));
    co_return MCPToolOutput::reply(summary, QJsonObject{{QStringLiteral("apps"), records}});
}

MCPTool listAppsTool()
{
    return {QStringLiteral("list_apps"),
            QStringLiteral("List the apps registered in Orvane Deploy with their folder, start "
                           "command, URL and status (stopped, running, stopping, failed)."),
            MCPToolGroup::read, MCPTool::schemaOf({}, {}), &listApps};
}

QCoro::Task<MCPToolOutput> getApp(QPointer<MCPToolContext> context, MCPArguments arguments,
                                  MCPCallContext)
{
    const auto app = MCPAppReports::appArgument(*context, arguments);
    if (!app)
        co_return MCPToolOutput::failure(app.error());
    const MCPAppInfo info = co_await MCPAppReports::detailedAppInfo(context, *app);

    QString summary = info.name + QStringLiteral(" [") + info.id + QStringLiteral("] is ")
                      + info.status + QStringLiteral(". Command: ") + info.command
                      + QStringLiteral(". Folder: ") + info.folder + QLatin1Char('.');
    if (info.resolvedURL)
        summary += QStringLiteral(" URL: ") + *info.resolvedURL + QLatin1Char('.');
    if (info.port && info.portInUseBy)
        summary += QStringLiteral(" Port ") + QString::number(*info.port)
                   + QStringLiteral(" is in use by ") + *info.portInUseBy + QLatin1Char('.');
    co_return MCPToolOutput::reply(summary, info.toJSON());
}

MCPTool getAppTool()
{
    return {QStringLiteral("get_app"),
            QStringLiteral("Details of one app: configuration, status, .env files, local port and "
                           "whether another process is already listening on it."),
            MCPToolGroup::read,
            MCPTool::schemaOf({MCPTool::appArgument()}, {QStringLiteral("app")}), &getApp};
}

QCoro::Task<MCPToolOutput> getLogs(QPointer<MCPToolContext> context, MCPArguments arguments,
                                   MCPCallContext)
{
    const auto app = MCPAppReports::appArgument(*context, arguments);
    if (!app)
        co_return MCPToolOutput::failure(app.error());
    const qint64 wanted =
        std::clamp(arguments.integer(QStringLiteral("lines")).value_or(defaultLogLines), qint64(1),
                   maximumLogLines);

    const QList<LogLine>& log = context->processManager()->process(app->id)->lines();
    const QStringList sensitive = MCPAppReports::sensitiveValues(*context, *app);
    QStringList lines;
    QJsonArray data;
    for (qsizetype i = std::max<qsizetype>(0, log.size() - wanted); i < log.size(); ++i) {
        const LogLine& line = log.at(i);
        QString text = logPrefix(line.source) + MCPText::maskText(line.text, sensitive);
        data.append(text);
        lines.append(std::move(text));
    }
    const QString summary =
        lines.isEmpty() ? QStringLiteral("No output for ") + app->name
                              + QStringLiteral(": it has not been started from Orvane Deploy since "
                                               "the app opened.")
                        : lines.join(QLatin1Char('\n'));
    co_return MCPToolOutput::reply(
        summary, QJsonObject{{QStringLiteral("app"), app->id}, {QStringLiteral("lines"), data}});
}

MCPTool getLogsTool()
{
    return {QStringLiteral("get_logs"),
            QStringLiteral("Last lines of an app's output since it was started from Orvane Deploy "
                           "(stdout, stderr and Orvane Deploy messages). Sensitive .env values are "
                           "masked."),
            MCPToolGroup::read,
            MCPTool::schemaOf({MCPTool::appArgument(),
                               {QStringLiteral("lines"), QStringLiteral("integer"),
                                QStringLiteral("Number of lines, default 200, maximum 2000.")}},
                              {QStringLiteral("app")}),
            &getLogs};
}

} // namespace

QList<MCPTool> AppReadTools::tools()
{
    return {listAppsTool(), getAppTool(), getLogsTool()};
}
