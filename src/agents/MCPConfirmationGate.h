#pragma once

#include "core/Prompter.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// One agent action put to the user: «client» vuole <action>, the detail lines, and the title of
// the button that allows it.
struct MCPConfirmation
{
    QString client;
    QString action;
    QStringList details;
    QString allowTitle;

    bool operator==(const MCPConfirmation&) const = default;

    // The alert: the message, the details and the sentence about the time limit, and the buttons
    // allowTitle (the default) and "Rifiuta". Application-modal.
    [[nodiscard]] Prompt prompt() const;
};

// Puts a request to the user and bounds the wait: the user's answer or, once the time-out has
// passed, `expired` (and the question is dismissed). Each request has its own bound; any number
// may be pending at once. Used on the main thread.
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

    explicit MCPConfirmationGate(std::shared_ptr<Prompter> prompter,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(60));

    [[nodiscard]] std::chrono::milliseconds timeout() const { return m_timeout; }

    // Only the allow button allows; "Rifiuta", Escape or closing the alert deny. Safe to await
    // after the gate is gone: the request keeps the prompter alive until it has answered.
    [[nodiscard]] QCoro::Task<Answer> ask(MCPConfirmation confirmation);

    // What the agent reads when the action was not allowed; none for Allowed. `action` is the
    // confirmation's action text.
    [[nodiscard]] static std::optional<QString> denialSummary(Answer answer, const QString& action);

private:
    std::shared_ptr<Prompter> m_prompter;
    std::chrono::milliseconds m_timeout;
};
