#include "agents/tools/StartApproval.h"

#include "agents/tools/ActionSteps.h"
#include "agents/tools/MCPToolContext.h"
#include "agents/tools/MCPToolError.h"
#include "core/AppStore.h"
#include "core/PortDecisions.h"
#include "core/ProcessManager.h"
#include "env/EnvDiscovery.h"

namespace {

using Step = ActionSteps::Step;

// Asks before starting the app's command unless the user lets starts go unasked or trusts the
// command; a start the user allowed makes the command trusted.
QCoro::Task<Step> confirmStart(QPointer<MCPToolContext> context, MCPCallContext call, AppEntry app)
{
    const MCPSettings& settings = context->settings();
    if (!settings.confirmControl() || settings.isTrusted(app))
        co_return std::nullopt;
    const QStringList details{QStringLiteral("Comando: ") + app.command,
                              QStringLiteral("Cartella: ") + app.folder};
    const Step denied = co_await ActionSteps::askUser(
        context, call, QStringLiteral("avviare «") + app.name + QStringLiteral("»"), details,
        QStringLiteral("Avvia"));
    if (denied)
        co_return denied;
    if (auto trusted = context->settings().trustCommand(app); !trusted)
        co_return MCPToolOutput::failure(trusted.error());
    co_return std::nullopt;
}

// The refusal when another process listens on the app's local port.
QCoro::Task<Step> portRefusal(QPointer<MCPToolContext> context, AppEntry app)
{
    const std::optional<quint16> port = appPort(app);
    if (!port)
        co_return std::nullopt;
    const MCPToolContext::ListenerSearch search = context->listenerSearch();
    const QList<PortOwner> owners = co_await search(*port);
    if (!context)
        co_return ActionSteps::serviceGone();
    const std::optional<PortConflict> conflict =
        PortDecisions::conflict(owners, context->processManager()->runningGroups(), app.id);
    if (!conflict)
        co_return std::nullopt;
    co_return MCPToolOutput::failure(
        QStringLiteral("Port ") + QString::number(*port) + QStringLiteral(" is already in use by ")
        + conflict->owner.name + QStringLiteral(" (PID ") + QString::number(conflict->owner.pid)
        + QStringLiteral(")")
        + QStringLiteral(". Stop that process first (or ask the user), then start ") + app.name
        + QStringLiteral(" again."));
}

} // namespace

StartApproval StartApproval::approved(AppEntry app)
{
    StartApproval approval;
    approval.m_outcome = Outcome::approved;
    approval.m_app = std::move(app);
    return approval;
}

StartApproval StartApproval::endedWith(MCPToolOutput output)
{
    StartApproval approval;
    approval.m_outcome = output.wasDenied ? Outcome::denied : Outcome::failed;
    approval.m_output = std::move(output);
    return approval;
}

QCoro::Task<StartApproval> StartApproval::seek(QPointer<MCPToolContext> context,
                                               MCPCallContext call, QString appValue, AppEntry app,
                                               PortCheck portCheck)
{
    for (;;) {
        if (portCheck == PortCheck::beforeAsking) {
            Step refused = co_await portRefusal(context, app);
            if (refused)
                co_return endedWith(std::move(*refused));
        }
        Step denied = co_await confirmStart(context, call, app);
        if (denied)
            co_return endedWith(std::move(*denied));
        if (portCheck == PortCheck::whenInactive
            && !context->processManager()->process(app.id)->isActive()) {
            Step refused = co_await portRefusal(context, app);
            if (refused)
                co_return endedWith(std::move(*refused));
        }
        // Another call may have removed or changed the app while this one waited.
        const std::optional<AppEntry> current = context->store()->find(app.id);
        if (!current)
            co_return endedWith(MCPToolOutput::failure(MCPToolError::appNotFound(appValue)));
        const bool unchanged = current->command == app.command && current->folder == app.folder;
        app = *current;
        if (unchanged)
            co_return approved(app);
    }
}
