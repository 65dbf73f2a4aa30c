// start_app, stop_app, restart_app, stop_all and open_app. A handler is only ever started by the
// service, so the guard is valid when it starts; it is checked again after every wait.

#include "agents/MCPService.h"
#include "agents/tools/ActionSteps.h"
#include "agents/tools/ActionTools.h"
#include "core/BrowserCatalog.h"
#include "core/GeneralSettings.h"
#include "core/ProcessManager.h"
#include "env/EnvDiscovery.h"

#include <QCoroTimer>
#include <QDeadlineTimer>

namespace {

bool isActive(MCPService& service, const QString& appID)
{
    return service.processManager()->process(appID)->isActive();
}

MCPTool::Result failure(const QString& description)
{
    return std::unexpected(description);
}

} // namespace

QCoro::Task<MCPTool::Result> ActionTools::startApp(QPointer<MCPService> service,
                                                   MCPArguments arguments, MCPCallContext context)
{
    const auto app = service->appArgument(arguments);
    if (!app)
        co_return failure(app.error().description());
    if (isActive(*service, app->id))
        co_return MCPToolOutput{app->name + QStringLiteral(" is already ")
                                    + service->statusText(app->id) + QLatin1Char('.'),
                                std::nullopt};
    const std::chrono::milliseconds settle = ActionSteps::settleTime(arguments);

    const std::expected<AppEntry, MCPTool::Result> approved = co_await ActionSteps::approveStart(
        service, context, *arguments.string(QStringLiteral("app")), *app,
        ActionSteps::PortCheck::beforeAsking);
    if (!approved)
        co_return approved.error();

    service->processManager()->start(*approved);
    co_await ActionSteps::waitWhileActive(service, approved->id, settle);
    if (!service)
        co_return ActionSteps::serviceGone();
    co_return ActionSteps::report(*service, *approved, QStringLiteral("started"));
}

QCoro::Task<MCPTool::Result> ActionTools::stopApp(QPointer<MCPService> service,
                                                  MCPArguments arguments)
{
    const auto app = service->appArgument(arguments);
    if (!app)
        co_return failure(app.error().description());
    if (!isActive(*service, app->id))
        co_return MCPToolOutput{app->name + QStringLiteral(" is not running (")
                                    + service->statusText(app->id) + QStringLiteral(")."),
                                std::nullopt};

    service->processManager()->stop(app->id);
    co_await ActionSteps::waitWhileActive(service, app->id, ActionSteps::stopWait);
    if (!service)
        co_return ActionSteps::serviceGone();
    const QString status = service->statusText(app->id);
    co_return MCPToolOutput{
        app->name + QStringLiteral(" is ") + status + QLatin1Char('.'),
        QJsonObject{{QStringLiteral("app"), app->id}, {QStringLiteral("status"), status}}};
}

QCoro::Task<MCPTool::Result> ActionTools::restartApp(QPointer<MCPService> service,
                                                     MCPArguments arguments, MCPCallContext context)
{
    const auto app = service->appArgument(arguments);
    if (!app)
        co_return failure(app.error().description());
    const std::chrono::milliseconds settle = ActionSteps::settleTime(arguments);

    // A restart is asked about as a start is, also for an app that is running.
    const std::expected<AppEntry, MCPTool::Result> approved = co_await ActionSteps::approveStart(
        service, context, *arguments.string(QStringLiteral("app")), *app,
        ActionSteps::PortCheck::whenInactive);
    if (!approved)
        co_return approved.error();

    ProcessManager* processes = service->processManager();
    if (isActive(*service, approved->id)) {
        processes->restart(*approved);
        // A restart that works keeps the app running, so this normally runs to its end.
        co_await ActionSteps::waitWhileActive(service, approved->id, ActionSteps::stopWait);
        const QDeadlineTimer comeBack(ActionSteps::comeBackWait);
        while (service && !isActive(*service, approved->id) && !comeBack.hasExpired())
            co_await QCoro::sleepFor(ActionSteps::comeBackPollInterval);
        if (!service)
            co_return ActionSteps::serviceGone();
    } else {
        processes->start(*approved);
    }
    co_await ActionSteps::waitWhileActive(service, approved->id, settle);
    if (!service)
        co_return ActionSteps::serviceGone();
    co_return ActionSteps::report(*service, *approved, QStringLiteral("restarted"));
}

QCoro::Task<MCPTool::Result> ActionTools::stopAll(QPointer<MCPService> service,
                                                  MCPCallContext context)
{
    const QString none = QStringLiteral("No app is running.");
    const int asked = service->processManager()->activeCount();
    if (asked < 1)
        co_return MCPToolOutput{none, std::nullopt};
    if (service->settings().confirmControl()) {
        ActionSteps::Step denied = co_await ActionSteps::askUser(
            service, context,
            QStringLiteral("arrestare ") + QString::number(asked) + QStringLiteral(" app"),
            QStringList(), QStringLiteral("Arresta tutte"));
        if (denied)
            co_return std::move(*denied);
    }

    // Apps may have stopped or started while the user decided: the answer counts what was
    // really stopped.
    const int count = service->processManager()->activeCount();
    if (count < 1)
        co_return MCPToolOutput{none, std::nullopt};
    // Finished when every group is gone or killed, or when the manager went away.
    co_await service->processManager()->stopAll();
    if (!service)
        co_return ActionSteps::serviceGone();
    co_return MCPToolOutput{QStringLiteral("Stopped ") + QString::number(count)
                                + QStringLiteral(" apps."),
                            QJsonObject{{QStringLiteral("stopped"), count}}};
}

QCoro::Task<MCPTool::Result> ActionTools::openApp(QPointer<MCPService> service,
                                                  MCPArguments arguments)
{
    const auto app = service->appArgument(arguments);
    if (!app)
        co_return failure(app.error().description());
    const std::optional<URLResolution> resolution = appURLResolution(*app);
    if (!resolution)
        co_return MCPToolOutput{app->name + QStringLiteral(" has no URL configured."), std::nullopt,
                                true};
    const std::optional<QUrl> url = resolution->url();
    if (!url)
        co_return MCPToolOutput{QStringLiteral("The URL of ") + app->name
                                    + QStringLiteral(" is incomplete: missing ")
                                    + resolution->missing.join(QStringLiteral(", "))
                                    + QStringLiteral(" in its .env files."),
                                std::nullopt, true};

    std::expected<void, QString> opened;
    if (const BrowserCatalog* browsers = service->browsers()) {
        opened = browsers->open(
            *url, browsers->preferredBrowser(*app, GeneralSettings().defaultBrowserBundleID()));
    } else {
        // Without a catalogue of its own the service lets the desktop's default handler open it.
        opened = BrowserCatalog().open(*url, std::nullopt);
    }
    if (!opened)
        co_return failure(opened.error());
    const QString text = url->toString();
    co_return MCPToolOutput{QStringLiteral("Opened ") + text + QLatin1Char('.'),
                            QJsonObject{{QStringLiteral("url"), text}}};
}
