#pragma once

#include "agents/tools/MCPArguments.h"
#include "agents/tools/MCPTool.h"
#include "core/AppEntry.h"
#include "stack/ReadinessState.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>

class MCPToolContext;

// How the tools wait for apps to answer and tell agents where an app stands.
namespace MCPReadiness {

// Agents may wait this long at most in one call.
constexpr std::chrono::seconds maximumWait{3600};

[[nodiscard]] MCPToolArgument waitReadyArgument();
[[nodiscard]] MCPToolArgument timeoutArgument(const QString& description);
// "wait_ready", false unless given.
[[nodiscard]] bool waitsForReady(const MCPArguments& arguments);
// "timeout_seconds" from 1 to maximumWait, else the fallback.
[[nodiscard]] std::chrono::milliseconds timeout(const MCPArguments& arguments,
                                                std::chrono::milliseconds fallback);
// "ready after 2.3 s", "waiting for port 5173, which node (PID 12) holds", "not running".
[[nodiscard]] QString describe(const ReadinessState& state);

// After a start: waits until the app is ready, no longer runs, or the timeout passes, and says
// so; an app that is not ready by then is a failure with the reason and its last lines of
// output. `verb` is "started" or "restarted".
[[nodiscard]] QCoro::Task<MCPToolOutput> awaitReady(QPointer<MCPToolContext> context, AppEntry app,
                                                    std::chrono::milliseconds timeout,
                                                    QString verb);

} // namespace MCPReadiness
