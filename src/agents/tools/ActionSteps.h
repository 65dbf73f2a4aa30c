#pragma once

#include "agents/tools/MCPTool.h"
#include "agents/tools/MCPToolContext.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// The steps every family of action tools takes: putting an action to the user and waiting for
// an app while it is active. Every step that waits holds the context weakly and gives the main
// thread up meanwhile, so other calls run in between; callers re-read what they need after
// each one.
class ActionSteps
{
public:
    // Nothing when the call goes on; otherwise the output the call ends with.
    using Step = std::optional<MCPToolOutput>;

    // How an app's status is watched while waiting.
    static constexpr std::chrono::milliseconds pollInterval{150};
    // How long a stop is waited for before answering.
    static constexpr std::chrono::milliseconds stopWait{8000};

    // The answer to a call that outlived the service (the program is quitting).
    [[nodiscard]] static MCPToolOutput serviceGone();

    // Puts the action to the user through the confirmation gate. Refused, unanswered or
    // impossible to ask: the denial the call ends with.
    [[nodiscard]] static QCoro::Task<Step> askUser(QPointer<MCPToolContext> context,
                                                   MCPCallContext call, QString action,
                                                   QStringList details, QString allowTitle);

    // Returns once the app is neither running nor stopping, or when the time is up.
    [[nodiscard]] static QCoro::Task<> waitWhileActive(QPointer<MCPToolContext> context,
                                                       QString appID,
                                                       std::chrono::milliseconds duration);
};
