#include "agents/tools/ControlTools.h"

#include "agents/tools/ActionSteps.h"
#include "agents/tools/MCPAppReports.h"
#include "agents/tools/MCPReadiness.h"
#include "agents/tools/MCPText.h"
#include "agents/tools/MCPToolContext.h"
#include "agents/tools/StartApproval.h"
#include "core/BrowserCatalog.h"
#include "core/GeneralSettings.h"
#include "core/ProcessManager.h"
#include "env/EnvDiscovery.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QJsonArray>

namespace {

using Step = ActionSteps::Step;

// How long a start or restart waits for the app to settle.
constexpr std::chrono::milliseconds defaultSettle{3000};
constexpr std::chrono::milliseconds minimumSettle{500};
constexpr std::chrono::milliseconds maximumSettle{15000};
// After a restart's stop, how long the app is given to come back, and how often it is seen.
constexpr std::chrono::milliseconds comeBackWait{3000};
constexpr std::chrono::milliseconds comeBackPollInterval{100};
// Output lines in the report after a start.
constexpr qsizetype reportLines = 20;

bool isActive(const MCPToolContext& context, const QString& appID)
{
    return context.processManager()->process(appID)->isActive();
}

MCPToolOutput alreadyActive(const MCPToolContext& context, const AppEntry& app)
{
    return MCPToolOutput::reply(app.name + QStringLiteral(" is already ")
                                + MCPAppReports::statusText(context, app.id) + QLatin1Char('.'));
}

// With wait_ready, the answer comes when the app is ready, and wait_seconds is not used.
QList<MCPToolArgument> startArguments()
{
    return {MCPTool::appArgument(),
            {QStringLiteral("wait_seconds"), QStringLiteral("number"),
             QStringLiteral("Seconds to wait for the app to settle before answering, default 3, "
                            "maximum 15.")},
            MCPReadiness::waitReadyArgument(),
            MCPReadiness::timeoutArgument(
                QStringLiteral("With wait_ready, the most seconds to wait for the app to be "
                               "ready; default its readiness timeout (180 unless configured), "
                               "maximum 3600."))};
}

// The app's status now and its first output lines, masked; a failure unless it runs. `verb` is
// "started" or "restarted".
MCPToolOutput report(const MCPToolContext& context, const AppEntry& app, const QString& verb)
{
    const AppProcess* record = context.processManager()->process(app.id);
    const AppProcess::Status status = record->status();
    const QString statusText = MCPAppReports::statusText(status);
    const QStringList sensitive = MCPAppReports::sensitiveValues(context, app);
    QStringList lines;
    for (const LogLine& line : record->lines()) {
        if (lines.size() == reportLines)
            break;
        if (line.source != LogLine::Source::system)
            lines.append(MCPText::maskText(line.text, sensitive));
    }
    const bool running = status.kind == AppProcess::Status::Kind::running;
    QString summary = running
                          ? app.name + QLatin1Char(' ') + verb + QStringLiteral(" and is running.")
                          : app.name + QStringLiteral(" is ") + statusText + QLatin1Char('.');
    if (!lines.isEmpty())
        summary += QStringLiteral("\nFirst lines of output:\n") + lines.join(QLatin1Char('\n'));
    const QJsonObject data{{QStringLiteral("app"), app.id},
                           {QStringLiteral("status"), statusText},
                           {QStringLiteral("output"), QJsonArray::fromStringList(lines)}};
    return running ? MCPToolOutput::reply(summary, data) : MCPToolOutput::failure(summary, data);
}

// The answer of a start or restart once the app was launched: when it is ready if the agent asked
// for that, else once it has settled.
QCoro::Task<MCPToolOutput> answerAfterStart(QPointer<MCPToolContext> context,
                                            MCPArguments arguments, AppEntry app, QString verb)
{
    if (MCPReadiness::waitsForReady(arguments))
        co_return co_await MCPReadiness::awaitReady(
            context, app,
            MCPReadiness::timeout(arguments, std::chrono::seconds(app.readiness.timeoutSeconds)),
            verb);
    co_await ActionSteps::waitWhileActive(context, app.id, ControlTools::settleTime(arguments));
    if (!context)
        co_return ActionSteps::serviceGone();
    co_return report(*context, app, verb);
}

QCoro::Task<MCPToolOutput> startApp(QPointer<MCPToolContext> context, MCPArguments arguments,
                                    MCPCallContext call)
{
    const auto app = MCPAppReports::appArgument(*context, arguments);
    if (!app)
        co_return MCPToolOutput::failure(app.error());
    if (isActive(*context, app->id))
        co_return alreadyActive(*context, *app);

    const StartApproval approval =
        co_await StartApproval::seek(context, call, *arguments.string(QStringLiteral("app")), *app,
                                     StartApproval::PortCheck::beforeAsking);
    if (approval.outcome() != StartApproval::Outcome::approved)
        co_return approval.output();
    const AppEntry& approved = approval.app();
    // The user or another agent may have started it while this call waited.
    if (isActive(*context, approved.id))
        co_return alreadyActive(*context, approved);

    context->processManager()->start(approved);
    co_return co_await answerAfterStart(context, std::move(arguments), approved,
                                        QStringLiteral("started"));
}

MCPTool startAppTool()
{
    return {QStringLiteral("start_app"),
            QStringLiteral("Start an app with its configured command. Waits a few seconds and "
                           "returns its status and first lines of output. Fails if its local port "
                           "is already taken."),
            MCPToolGroup::control, MCPTool::schemaOf(startArguments(), {QStringLiteral("app")}),
            &startApp};
}

QCoro::Task<MCPToolOutput> stopApp(QPointer<MCPToolContext> context, MCPArguments arguments,
                                   MCPCallContext)
{
    const auto app = MCPAppReports::appArgument(*context, arguments);
    if (!app)
        co_return MCPToolOutput::failure(app.error());
    if (!isActive(*context, app->id))
        co_return MCPToolOutput::reply(app->name + QStringLiteral(" is not running (")
                                       + MCPAppReports::statusText(*context, app->id)
                                       + QStringLiteral(")."));

    context->processManager()->stop(app->id);
    co_await ActionSteps::waitWhileActive(context, app->id, ActionSteps::stopWait);
    if (!context)
        co_return ActionSteps::serviceGone();
    const QString status = MCPAppReports::statusText(*context, app->id);
    co_return MCPToolOutput::reply(
        app->name + QStringLiteral(" is ") + status + QLatin1Char('.'),
        QJsonObject{{QStringLiteral("app"), app->id}, {QStringLiteral("status"), status}});
}

MCPTool stopAppTool()
{
    return {QStringLiteral("stop_app"),
            QStringLiteral("Stop a running app and every process it started (SIGTERM, then SIGKILL "
                           "after 5 seconds)."),
            MCPToolGroup::control,
            MCPTool::schemaOf({MCPTool::appArgument()}, {QStringLiteral("app")}), &stopApp};
}

QCoro::Task<MCPToolOutput> restartApp(QPointer<MCPToolContext> context, MCPArguments arguments,
                                      MCPCallContext call)
{
    const auto app = MCPAppReports::appArgument(*context, arguments);
    if (!app)
        co_return MCPToolOutput::failure(app.error());

    // A restart is asked about as a start is, also for an app that is running.
    const StartApproval approval =
        co_await StartApproval::seek(context, call, *arguments.string(QStringLiteral("app")), *app,
                                     StartApproval::PortCheck::whenInactive);
    if (approval.outcome() != StartApproval::Outcome::approved)
        co_return approval.output();
    const AppEntry& approved = approval.app();

    ProcessManager* processes = context->processManager();
    if (isActive(*context, approved.id)) {
        processes->restart(approved);
        // A restart that works keeps the app running, so this normally runs to its end.
        co_await ActionSteps::waitWhileActive(context, approved.id, ActionSteps::stopWait);
        const QDeadlineTimer comeBack(comeBackWait);
        while (context && !isActive(*context, approved.id) && !comeBack.hasExpired())
            co_await QCoro::sleepFor(comeBackPollInterval);
        if (!context)
            co_return ActionSteps::serviceGone();
    } else {
        processes->start(approved);
    }
    co_return co_await answerAfterStart(context, std::move(arguments), approved,
                                        QStringLiteral("restarted"));
}

MCPTool restartAppTool()
{
    return {QStringLiteral("restart_app"),
            QStringLiteral("Restart an app (stop, then start again), or start it if it is not "
                           "running. Returns status and first lines of output."),
            MCPToolGroup::control, MCPTool::schemaOf(startArguments(), {QStringLiteral("app")}),
            &restartApp};
}

QCoro::Task<MCPToolOutput> stopAll(QPointer<MCPToolContext> context, MCPArguments,
                                   MCPCallContext call)
{
    const QString none = QStringLiteral("No app is running.");
    const int asked = context->processManager()->activeCount();
    if (asked < 1)
        co_return MCPToolOutput::reply(none);
    if (context->settings().confirmControl()) {
        Step denied = co_await ActionSteps::askUser(
            context, call,
            QStringLiteral("arrestare ") + QString::number(asked) + QStringLiteral(" app"),
            QStringList(), QStringLiteral("Arresta tutte"));
        if (denied)
            co_return std::move(*denied);
    }

    // Apps may have stopped or started while the user decided: the answer counts what was
    // really stopped.
    const int count = context->processManager()->activeCount();
    if (count < 1)
        co_return MCPToolOutput::reply(none);
    // Finished when every group is gone or killed, or when the manager went away.
    co_await context->processManager()->stopAll();
    if (!context)
        co_return ActionSteps::serviceGone();
    co_return MCPToolOutput::reply(QStringLiteral("Stopped ") + QString::number(count)
                                       + QStringLiteral(" apps."),
                                   QJsonObject{{QStringLiteral("stopped"), count}});
}

MCPTool stopAllTool()
{
    return {QStringLiteral("stop_all"),
            QStringLiteral("Stop every app started from Orvane Deploy. Asks the user for "
                           "confirmation."),
            MCPToolGroup::control, MCPTool::schemaOf({}, {}), &stopAll};
}

QCoro::Task<MCPToolOutput> openApp(QPointer<MCPToolContext> context, MCPArguments arguments,
                                   MCPCallContext)
{
    const auto app = MCPAppReports::appArgument(*context, arguments);
    if (!app)
        co_return MCPToolOutput::failure(app.error());
    const std::optional<URLResolution> resolution = appURLResolution(*app);
    if (!resolution)
        co_return MCPToolOutput::failure(app->name + QStringLiteral(" has no URL configured."));
    const std::optional<QUrl> url = resolution->url();
    if (!url)
        co_return MCPToolOutput::failure(QStringLiteral("The URL of ") + app->name
                                         + QStringLiteral(" is incomplete: missing ")
                                         + resolution->missing.join(QStringLiteral(", "))
                                         + QStringLiteral(" in its .env files."));

    std::expected<void, QString> opened;
    if (const BrowserCatalog* browsers = context->browsers()) {
        opened = browsers->open(
            *url, browsers->preferredBrowser(*app, GeneralSettings().defaultBrowserBundleID()));
    } else {
        // Without a catalogue of its own the service lets the desktop's default handler open it.
        opened = BrowserCatalog().open(*url, std::nullopt);
    }
    if (!opened)
        co_return MCPToolOutput::failure(opened.error());
    const QString text = url->toString();
    co_return MCPToolOutput::reply(QStringLiteral("Opened ") + text + QLatin1Char('.'),
                                   QJsonObject{{QStringLiteral("url"), text}});
}

MCPTool openAppTool()
{
    return {QStringLiteral("open_app"),
            QStringLiteral("Open the app's URL in the browser chosen for it in Orvane Deploy."),
            MCPToolGroup::control,
            MCPTool::schemaOf({MCPTool::appArgument()}, {QStringLiteral("app")}), &openApp};
}

} // namespace

QList<MCPTool> ControlTools::tools()
{
    return {startAppTool(), stopAppTool(), restartAppTool(), stopAllTool(), openAppTool()};
}

std::chrono::milliseconds ControlTools::settleTime(const MCPArguments& arguments)
{
    const std::optional<qint64> seconds = arguments.integer(QStringLiteral("wait_seconds"));
    if (!seconds)
        return defaultSettle;
    // Compared as whole seconds, so that no agent's number can overflow: below the minimum
    // means zero or less.
    if (*seconds < 1)
        return minimumSettle;
    if (*seconds > std::chrono::duration_cast<std::chrono::seconds>(maximumSettle).count())
        return maximumSettle;
    return std::chrono::seconds(*seconds);
}
