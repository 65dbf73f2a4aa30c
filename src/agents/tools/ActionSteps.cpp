#include "agents/tools/ActionSteps.h"

#include "core/ProcessManager.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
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

MCPToolOutput ActionSteps::serviceGone()
{
    return MCPToolOutput::failure(
        QStringLiteral("Orvane Deploy closed before the action finished."));
}

QCoro::Task<ActionSteps::Step> ActionSteps::askUser(QPointer<MCPToolContext> context,
                                                    MCPCallContext call, QString action,
                                                    QStringList details, QString allowTitle)
{
    // A context made without a gate has nobody to ask.
    auto answer = MCPConfirmationGate::Answer::unavailable;
    if (MCPConfirmationGate* gate = context->confirmations()) {
        const MCPConfirmation confirmation{call.clientName, action, details, allowTitle};
        answer = co_await gate->ask(confirmation);
    }
    if (!context)
        co_return serviceGone();
    if (const std::optional<QString> denial = MCPConfirmationGate::denialSummary(answer, action))
        co_return MCPToolOutput::denial(*denial);
    co_return std::nullopt;
}

QCoro::Task<> ActionSteps::waitWhileActive(QPointer<MCPToolContext> context, QString appID,
                                           std::chrono::milliseconds duration)
{
    const QDeadlineTimer deadline(duration);
    while (context && context->processManager()->process(appID)->isActive()
           && !deadline.hasExpired())
        co_await QCoro::sleepFor(nextPause(deadline, pollInterval));
}
