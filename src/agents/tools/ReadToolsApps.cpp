// list_apps, get_app and get_logs. A handler is only ever started by the service, so the guard
// is valid when it starts; it is checked again after every wait.

#include "agents/MCPService.h"
#include "agents/tools/MCPText.h"
#include "agents/tools/ReadTools.h"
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

} // namespace

QCoro::Task<MCPTool::Result> ReadTools::listApps(QPointer<MCPService> service)
{
    const QList<AppEntry>& apps = service->store()->apps();
    QJsonArray records;
    QStringList lines;
    for (const AppEntry& app : apps) {
        const MCPAppInfo info = service->appInfo(app);
        records.append(info.toJSON());
        lines.append(QStringLiteral("- ") + app.name + QStringLiteral(" [") + app.id
                     + QStringLiteral("]: ") + info.status + middleDot + app.command);
    }
    const QString summary = apps.isEmpty()
                                ? QStringLiteral("No apps registered.")
                                : QString::number(apps.size()) + QStringLiteral(" apps:\n")
                                      + lines.join(QLatin1Char('\n'));
    co_return MCPToolOutput{summary, QJsonObject{{QStringLiteral("apps"), records}}};
}

QCoro::Task<MCPTool::Result> ReadTools::getApp(QPointer<MCPService> service, MCPArguments arguments)
{
    const auto app = service->appArgument(arguments);
    if (!app)
        co_return std::unexpected(app.error().description());
    const MCPAppInfo info = co_await service->detailedAppInfo(*app);

    QString summary = info.name + QStringLiteral(" [") + info.id + QStringLiteral("] is ")
                      + info.status + QStringLiteral(". Command: ") + info.command
                      + QStringLiteral(". Folder: ") + info.folder + QLatin1Char('.');
    if (info.resolvedURL)
        summary += QStringLiteral(" URL: ") + *info.resolvedURL + QLatin1Char('.');
    if (info.port && info.portInUseBy)
        summary += QStringLiteral(" Port ") + QString::number(*info.port)
                   + QStringLiteral(" is in use by ") + *info.portInUseBy + QLatin1Char('.');
    co_return MCPToolOutput{summary, info.toJSON()};
}

QCoro::Task<MCPTool::Result> ReadTools::getLogs(QPointer<MCPService> service,
                                                MCPArguments arguments)
{
    const auto app = service->appArgument(arguments);
    if (!app)
        co_return std::unexpected(app.error().description());
    const qint64 wanted =
        std::clamp(arguments.integer(QStringLiteral("lines")).value_or(defaultLogLines), qint64(1),
                   maximumLogLines);

    const QList<LogLine>& log = service->processManager()->process(app->id)->lines();
    const QStringList sensitive = service->sensitiveValues(*app);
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
    co_return MCPToolOutput{
        summary, QJsonObject{{QStringLiteral("app"), app->id}, {QStringLiteral("lines"), data}}};
}
