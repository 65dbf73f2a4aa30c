#include "agents/tools/ReadinessTools.h"

#include "agents/tools/ActionSteps.h"
#include "agents/tools/MCPAppReports.h"
#include "agents/tools/MCPReadiness.h"
#include "agents/tools/MCPToolContext.h"
#include "agents/tools/MCPToolError.h"
#include "stack/ReadinessTracker.h"

#include <QDeadlineTimer>
#include <QJsonArray>

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds defaultWait{std::chrono::seconds(60)};

QCoro::Task<MCPToolOutput> waitForApps(QPointer<MCPToolContext> context, MCPArguments arguments,
                                       MCPCallContext)
{
    const QString argument = QStringLiteral("apps");
    const QStringList named = arguments.stringArray(argument).value_or(QStringList());
    if (named.isEmpty())
        co_return MCPToolOutput::failure(MCPToolError::missingArgument(argument));
    QList<AppEntry> apps;
    for (const QString& value : named) {
        auto app = MCPAppReports::findApp(*context, value);
        if (!app)
            co_return MCPToolOutput::failure(app.error());
        if (std::none_of(apps.cbegin(), apps.cend(),
                         [&](const AppEntry& known) { return known.id == app->id; }))
            apps.append(*std::move(app));
    }

    // One deadline for the set: each app is waited for in what is left of it.
    const QDeadlineTimer deadline(MCPReadiness::timeout(arguments, defaultWait));
    bool allReady = true;
    QStringList lines;
    QJsonArray records;
    for (const AppEntry& app : std::as_const(apps)) {
        const ReadinessState state = co_await ReadinessTracker::waitUntilSettled(
            context->readiness(), app.id,
            std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
        if (!context)
            co_return ActionSteps::serviceGone();
        allReady = allReady && state.isReady();
        const QString status = MCPAppReports::statusText(*context, app.id);
        lines.append(QStringLiteral("- ") + app.name + QStringLiteral(" [") + app.id
                     + QStringLiteral("]: ") + status + QStringLiteral(", ")
                     + MCPReadiness::describe(state));
        QJsonObject record{{QStringLiteral("app"), app.id},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("ready"), state.isReady()}};
        if (state.secondsToReady)
            record.insert(QStringLiteral("secondsToReady"), *state.secondsToReady);
        records.append(record);
    }
    const QString summary = (allReady ? QStringLiteral("Every app is ready:\n")
                                      : QStringLiteral("Not every app is ready:\n"))
                            + lines.join(QLatin1Char('\n'));
    const QJsonObject data{{QStringLiteral("ready"), allReady}, {QStringLiteral("apps"), records}};
    co_return allReady ? MCPToolOutput::reply(summary, data)
                       : MCPToolOutput::failure(summary, data);
}

MCPTool waitForAppsTool()
{
    return {
        QStringLiteral("wait_for_apps"),
        QStringLiteral("Wait until each of the given apps is ready (it answers on its port, its "
                       "readiness URL or with its ready line of output) or is not running, and "
                       "return where each stands. Starts nothing."),
        MCPToolGroup::read,
        MCPTool::schemaOf({{QStringLiteral("apps"), QStringLiteral("array"),
                            QStringLiteral("App ids or exact names (case-insensitive).")},
                           MCPReadiness::timeoutArgument(QStringLiteral(
                               "The most seconds to wait for all of them, default 60, "
                               "maximum 3600."))},
                          {QStringLiteral("apps")}),
        &waitForApps};
}

} // namespace

QList<MCPTool> ReadinessTools::tools()
{
    return {waitForAppsTool()};
}
