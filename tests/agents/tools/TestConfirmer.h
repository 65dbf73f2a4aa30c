#pragma once

#include "agents/MCPConfirmer.h"

#include <QList>
#include <coroutine>
#include <memory>
#include <optional>

// Answers the agent service's questions as a user would: allowing or refusing at once, or
// holding each question until the test answers it (or the gate gives up on it). Records every
// question it was asked.
class TestConfirmer : public MCPConfirmer
{
public:
    enum class Mode
    {
        Allow,
        Deny,
        Hold
    };

    QCoro::Task<bool> confirm(const MCPConfirmation& request) override;
    void dismiss(const MCPConfirmation& request) override;

    void setMode(Mode mode) { m_mode = mode; }

    // Every question, in the order asked.
    [[nodiscard]] const QList<MCPConfirmation>& asked() const { return m_asked; }
    // Held questions still waiting for an answer.
    [[nodiscard]] qsizetype pendingCount() const { return m_pending.size(); }
    [[nodiscard]] const MCPConfirmation& pending(qsizetype index) const
    {
        return *m_pending.at(index)->request;
    }
    // Answers the held question at this position.
    void answer(qsizetype index, bool allow);
    // Questions the gate took off the screen because nobody answered in time.
    [[nodiscard]] const QList<MCPConfirmation>& dismissed() const { return m_dismissed; }

private:
    struct Pending
    {
        const MCPConfirmation* request = nullptr;
        std::optional<bool> answer;
        std::coroutine_handle<> waiter;
    };

    Mode m_mode = Mode::Allow;
    QList<MCPConfirmation> m_asked;
    QList<MCPConfirmation> m_dismissed;
    QList<std::shared_ptr<Pending>> m_pending;
};
