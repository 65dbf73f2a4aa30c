#pragma once

#include "agents/MCPConfirmation.h"
#include "agents/MCPConfirmer.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Puts a request to the confirmer and bounds the wait: the user's answer or, once
// the time-out has passed, `Expired` (and the alert is dismissed). Each request has its own
// bound; any number may be pending at once. Used on the main thread.
class MCPConfirmationGate
{
public:
    enum class Answer
    {
        allowed,
        denied,
        expired,
        // Nobody can answer: the program runs without a window.
        unavailable
    };

    explicit MCPConfirmationGate(std::shared_ptr<MCPConfirmer> confirmer,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(60));

    [[nodiscard]] std::chrono::milliseconds timeout() const { return m_timeout; }

    // Safe to await after the gate is gone: the request keeps the confirmer alive until it
    // has answered.
    [[nodiscard]] QCoro::Task<Answer> ask(MCPConfirmation confirmation);

    // What the agent reads when the action was not allowed; none for Allowed. `action` is the
    // confirmation's action text.
    [[nodiscard]] static std::optional<QString> denialSummary(Answer answer, const QString& action);

private:
    std::shared_ptr<MCPConfirmer> m_confirmer;
    std::chrono::milliseconds m_timeout;
};
