#pragma once

#include "agents/tools/MCPTool.h"
#include "core/AppEntry.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <expected>
#include <optional>

class MCPService;

// The steps the action tools share: putting an action to the user, the port check before a
// start, waiting for an app while it is active, and the report after a start. Every step that
// waits holds the service weakly and gives the main thread up meanwhile, so other calls run in
// between; callers re-read what they need after each one.
class ActionSteps
{
public:
    // Nothing when the call goes on; otherwise the result the call ends with.
    using Step = std::optional<MCPTool::Result>;

    // How an app's status is watched while waiting.
    static constexpr std::chrono::milliseconds pollInterval{150};
    // How long a start or restart waits for the app to settle.
    static constexpr std::chrono::milliseconds defaultSettle{3000};
    static constexpr std::chrono::milliseconds minimumSettle{500};
    static constexpr std::chrono::milliseconds maximumSettle{15000};
    // How long a stop is waited for before answering.
    static constexpr std::chrono::milliseconds stopWait{8000};
    // After a restart's stop, how long the app is given to come back, and how often it is seen.
    static constexpr std::chrono::milliseconds comeBackWait{3000};
    static constexpr std::chrono::milliseconds comeBackPollInterval{100};
    // Output lines in the report after a start.
    static constexpr qsizetype reportLines = 20;

    // The result of a call that outlived the service (the program is quitting).
    [[nodiscard]] static MCPTool::Result serviceGone();

    // Puts the action to the user through the confirmation gate. Refused, unanswered or
    // impossible to ask: the denial the call ends with.
    [[nodiscard]] static QCoro::Task<Step> askUser(QPointer<MCPService> service,
                                                   MCPCallContext context, QString action,
                                                   QStringList details, QString allowTitle);

    // Asks before starting the app's command unless the user lets starts go unasked or trusts
    // the command; a start the user allowed makes the command trusted.
    [[nodiscard]] static QCoro::Task<Step> confirmStart(QPointer<MCPService> service,
                                                        MCPCallContext context, AppEntry app);

    // The refusal when another process listens on the app's local port.
    [[nodiscard]] static QCoro::Task<Step> portRefusal(QPointer<MCPService> service, AppEntry app);

    // When the port is checked on the way to a start.
    enum class PortCheck
    {
        // Before the question (start_app).
        beforeAsking,
        // After the question, and only when the app is not active then (restart_app).
        whenInactive,
    };

    // The checks and the question before a start, repeated should the app's command or folder
    // change meanwhile (the user's answer covers only what was shown). The entry to start as it
    // is registered now, or the result the call ends with; `appValue` is the agent's "app"
    // argument, quoted when the app was removed meanwhile.
    [[nodiscard]] static QCoro::Task<std::expected<AppEntry, MCPTool::Result>>
    approveStart(QPointer<MCPService> service, MCPCallContext context, QString appValue,
                 AppEntry app, PortCheck portCheck);

    // Returns once the app is neither running nor stopping, or when the time is up.
    [[nodiscard]] static QCoro::Task<> waitWhileActive(QPointer<MCPService> service, QString appID,
                                                       std::chrono::milliseconds duration);

    // The settle time asked for by "wait_seconds": whole seconds, raised to the minimum and
    // lowered to the maximum; the default without one.
    [[nodiscard]] static std::chrono::milliseconds settleTime(const MCPArguments& arguments);

    // The app's status now and its first output lines, masked; an error unless it runs.
    // `verb` is "started" or "restarted".
    [[nodiscard]] static MCPToolOutput report(MCPService& service, const AppEntry& app,
                                              const QString& verb);
};
