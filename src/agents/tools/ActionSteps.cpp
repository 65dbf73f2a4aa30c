#include "agents/tools/ActionSteps.h"

#include "agents/MCPService.h"
#include "agents/tools/MCPText.h"
#include "core/AppStore.h"
#include "core/PortDecisions.h"
#include "core/PortGuard.h"
#include "core/ProcessManager.h"
#include "env/EnvDiscovery.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The next pause of a wait: the usual interval, shortened to what is left of the deadline.
std::chrono::milliseconds nextPause(const QDeadlineTimer& deadline,
                                    std::chrono::milliseconds interval)
{
    return std::clamp(std::chrono::milliseconds(deadline.remainingTime()), 1ms, interval);
}

} // namespace

MCPTool::Result ActionSteps::serviceGone()
{
    return std::unexpected(QStringLiteral("Orvane Deploy closed before the action finished."));
}

QCoro::Task<ActionSteps::Step> ActionSteps::askUser(QPointer<MCPService> service,
                                                    MCPCallContext context, QString action,
                                                    QStringList details, QString allowTitle)
{
    // A service made without a gate has nobody to ask.
    auto answer = MCPConfirmationGate::Answer::unavailable;
    if (MCPConfirmationGate* gate = service->confirmations()) {
        const MCPConfirmation confirmation{context.clientName, action, details, allowTitle};
        answer = co_await gate->ask(confirmation);
    }
    if (!service)
        co_return serviceGone();
    if (const std::optional<QString> denial = MCPConfirmationGate::denialSummary(answer, action))
        co_return MCPToolOutput{*denial, std::nullopt, true, true};
    co_return std::nullopt;
}

QCoro::Task<ActionSteps::Step> ActionSteps::confirmStart(QPointer<MCPService> service,
                                                         MCPCallContext context, AppEntry app)
{
    const MCPSettings& settings = service->settings();
    if (!settings.confirmControl() || settings.isTrusted(app))
        co_return std::nullopt;
    const QStringList details{QStringLiteral("Comando: ") + app.command,
                              QStringLiteral("Cartella: ") + app.folder};
    const Step denied = co_await askUser(
        service, context, QStringLiteral("avviare «") + app.name + QStringLiteral("»"), details,
        QStringLiteral("Avvia"));
    if (denied)
        co_return denied;
    if (auto trusted = service->settings().trustCommand(app); !trusted)
        co_return MCPTool::Result(std::unexpected(trusted.error()));
    co_return std::nullopt;
}

QCoro::Task<ActionSteps::Step> ActionSteps::portRefusal(QPointer<MCPService> service, AppEntry app)
{
    const std::optional<quint16> port = appPort(app);
    if (!port)
        co_return std::nullopt;
    const MCPService::ListenerSearch search = service->listenerSearch();
    const QList<PortOwner> owners = co_await search(*port);
    if (!service)
        co_return serviceGone();
    const std::optional<PortConflict> conflict =
        PortDecisions::conflict(owners, service->processManager()->runningGroups(), app.id);
    if (!conflict)
        co_return std::nullopt;
    co_return MCPToolOutput{QStringLiteral("Port ") + QString::number(*port)
                                + QStringLiteral(" is already in use by ") + conflict->owner.name
                                + QStringLiteral(" (PID ") + QString::number(conflict->owner.pid)
                                + QStringLiteral(")")
                                + QStringLiteral(". Stop that process first (or ask the user), "
                                                 "then start ")
                                + app.name + QStringLiteral(" again."),
                            std::nullopt, true};
}

QCoro::Task<std::expected<AppEntry, MCPTool::Result>>
ActionSteps::approveStart(QPointer<MCPService> service, MCPCallContext context, QString appValue,
                          AppEntry app, PortCheck portCheck)
{
    for (;;) {
        if (portCheck == PortCheck::beforeAsking) {
            Step refused = co_await portRefusal(service, app);
            if (refused)
                co_return std::unexpected(std::move(*refused));
        }
        Step denied = co_await confirmStart(service, context, app);
        if (denied)
            co_return std::unexpected(std::move(*denied));
        if (portCheck == PortCheck::whenInactive
            && !service->processManager()->process(app.id)->isActive()) {
            Step refused = co_await portRefusal(service, app);
            if (refused)
                co_return std::unexpected(std::move(*refused));
        }
        // Another call may have removed or changed the app while this one waited.
        const std::optional<AppEntry> current = service->store()->find(app.id);
        if (!current)
            co_return std::unexpected(MCPTool::Result(
                std::unexpected(MCPToolError::appNotFound(appValue).description())));
        const bool unchanged = current->command == app.command && current->folder == app.folder;
        app = *current;
        if (unchanged)
            co_return app;
    }
}

QCoro::Task<> ActionSteps::waitWhileActive(QPointer<MCPService> service, QString appID,
                                           std::chrono::milliseconds duration)
{
    const QDeadlineTimer deadline(duration);
    while (service && service->processManager()->process(appID)->isActive()
           && !deadline.hasExpired())
        co_await QCoro::sleepFor(nextPause(deadline, pollInterval));
}

std::chrono::milliseconds ActionSteps::settleTime(const MCPArguments& arguments)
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

MCPToolOutput ActionSteps::report(MCPService& service, const AppEntry& app, const QString& verb)
{
    const AppProcess* record = service.processManager()->process(app.id);
    const AppProcess::Status status = record->status();
    const QString statusText = MCPService::statusText(status);
    const QStringList sensitive = service.sensitiveValues(app);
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
    return MCPToolOutput{summary, data, !running};
}
