#pragma once

#include "agents/tools/MCPTool.h"
#include "core/AppEntry.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class MCPToolContext;

// Whether an agent may start an app now: the port guard's check and the user's answer, taken
// again should the app's command or folder change while the call waits (the user's answer covers
// only what was shown). One type for the three ways it ends, so that a start never confuses
// "go on with this entry" with "answer the agent with this".
class StartApproval
{
public:
    enum class Outcome
    {
        // Start the entry as it is registered now.
        approved,
        // The user refused or did not answer: the output is the denial.
        denied,
        // The port is taken, the app went away meanwhile, the approval could not be stored or
        // the program is quitting: the output says so.
        failed,
    };

    // When the port is checked on the way to a start.
    enum class PortCheck
    {
        // Before the question (start_app).
        beforeAsking,
        // After the question, and only when the app is not active then (restart_app).
        whenInactive,
    };

    // Checks the port when `portCheck` says, and asks unless the user lets starts go unasked or
    // trusts the app's command; a start the user allowed makes the command trusted. `appValue` is
    // the agent's "app" argument, quoted when the app was removed meanwhile.
    [[nodiscard]] static QCoro::Task<StartApproval> seek(QPointer<MCPToolContext> context,
                                                         MCPCallContext call, QString appValue,
                                                         AppEntry app, PortCheck portCheck);

    [[nodiscard]] Outcome outcome() const { return m_outcome; }
    // The entry to start; only when approved.
    [[nodiscard]] const AppEntry& app() const { return m_app; }
    // What the call ends with; only when denied or failed.
    [[nodiscard]] const MCPToolOutput& output() const { return m_output; }

private:
    StartApproval() = default;
    [[nodiscard]] static StartApproval approved(AppEntry app);
    // Denied when the output is the user's refusal, failed otherwise.
    [[nodiscard]] static StartApproval endedWith(MCPToolOutput output);

    Outcome m_outcome = Outcome::failed;
    AppEntry m_app;
    MCPToolOutput m_output;
};
