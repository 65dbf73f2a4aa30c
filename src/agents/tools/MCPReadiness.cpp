#include "agents/tools/MCPReadiness.h"

#include "agents/tools/ActionSteps.h"
#include "agents/tools/MCPAppReports.h"
#include "agents/tools/MCPText.h"
#include "agents/tools/MCPToolContext.h"
#include "core/ProcessManager.h"
#include "stack/ReadinessTracker.h"

#include <QJsonArray>

namespace MCPReadiness {

namespace {

// Output lines in the report of an app that did not become ready.
constexpr qsizetype reportLines = 20;

QString seconds(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" s");
}

// The app's last lines of output, masked, oldest first.
QStringList lastLines(const MCPToolContext& context, const AppEntry& app)
{
    const QStringList sensitive = MCPAppReports::sensitiveValues(context, app);
    const QList<LogLine>& log = context.processManager()->process(app.id)->lines();
    QStringList lines;
    for (auto line = log.crbegin(); line != log.crend() && lines.size() < reportLines; ++line) {
        if (line->source != LogLine::Source::system)
            lines.prepend(MCPText::maskText(line->text, sensitive));
    }
    return lines;
}

} // namespace

MCPToolArgument waitReadyArgument()
{
    return {QStringLiteral("wait_ready"), QStringLiteral("boolean"),
            QStringLiteral("Answer only once the app is ready (it answers on its port, its "
                           "readiness URL or with its ready line of output), or at the timeout "
                           "with the reason and its last lines of output. Default false.")};
}

MCPToolArgument timeoutArgument(const QString& description)
{
    return {QStringLiteral("timeout_seconds"), QStringLiteral("integer"), description};
}

bool waitsForReady(const MCPArguments& arguments)
{
    return arguments.boolean(QStringLiteral("wait_ready")).value_or(false);
}

std::chrono::milliseconds timeout(const MCPArguments& arguments, std::chrono::milliseconds fallback)
{
    const std::optional<qint64> given = arguments.integer(QStringLiteral("timeout_seconds"));
    if (!given || *given < 1)
        return fallback;
    return std::chrono::seconds(std::min<qint64>(*given, maximumWait.count()));
}

QString describe(const ReadinessState& state)
{
    switch (state.phase) {
    case ReadinessState::Phase::idle:
        return QStringLiteral("not running");
    case ReadinessState::Phase::ready:
        return QStringLiteral("ready after ") + seconds(state.secondsToReady.value_or(0));
    case ReadinessState::Phase::waiting:
        break;
    }
    QString text;
    switch (state.kind) {
    case AppReadiness::Kind::output:
        text = QStringLiteral("waiting for a line of output matching \"%1\"").arg(state.awaited);
        break;
    case AppReadiness::Kind::url:
        text = QStringLiteral("waiting for %1 to answer").arg(state.awaited);
        break;
    case AppReadiness::Kind::automatic:
    case AppReadiness::Kind::none:
        text = state.awaited.isEmpty()
                   ? QStringLiteral("waiting")
                   : QStringLiteral("waiting for port %1").arg(state.awaited.mid(1));
        break;
    }
    if (state.portHolder)
        text += QStringLiteral(", which %1 (PID %2) holds")
                    .arg(state.portHolder->name)
                    .arg(state.portHolder->pid);
    else if (state.httpStatus)
        text += QStringLiteral(" (it answers %1)").arg(*state.httpStatus);
    return text + QStringLiteral(" for ") + seconds(state.clock.elapsed() / 1000.0);
}

QCoro::Task<MCPToolOutput> awaitReady(QPointer<MCPToolContext> context, AppEntry app,
                                      std::chrono::milliseconds timeout, QString verb)
{
    const ReadinessState state =
        co_await ReadinessTracker::waitUntilSettled(context->readiness(), app.id, timeout);
    if (!context)
        co_return ActionSteps::serviceGone();
    const AppProcess::Status status = context->processManager()->process(app.id)->status();
    const QString statusText = MCPAppReports::statusText(status);
    QJsonObject data{{QStringLiteral("app"), app.id},
                     {QStringLiteral("status"), statusText},
                     {QStringLiteral("ready"), state.isReady()}};
    if (state.isReady()) {
        data.insert(QStringLiteral("secondsToReady"), state.secondsToReady.value_or(0));
        co_return MCPToolOutput::reply(app.name + QLatin1Char(' ') + verb
                                           + QStringLiteral(" and is ") + describe(state)
                                           + QLatin1Char('.'),
                                       data);
    }
    const QStringList lines = lastLines(*context, app);
    data.insert(QStringLiteral("output"), QJsonArray::fromStringList(lines));
    QString summary = status.kind == AppProcess::Status::Kind::running
                          ? app.name + QStringLiteral(" is running but not ready: ")
                                + describe(state) + QLatin1Char('.')
                          : app.name + QStringLiteral(" is ") + statusText + QLatin1Char('.');
    if (!lines.isEmpty())
        summary += QStringLiteral("\nLast lines of output:\n") + lines.join(QLatin1Char('\n'));
    co_return MCPToolOutput::failure(summary, data);
}

} // namespace MCPReadiness
