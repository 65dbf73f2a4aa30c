#pragma once

#include "core/Prompter.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// Answers questions as a user would, from the event loop a moment later: from a script given in
// advance, with the same reply to everything, or holding each question until the test answers
// it (or the asker dismisses it). Records every question, with the moment it was asked.
class ScriptedPrompter : public Prompter
{
public:
    // The question closed without a button.
    struct Dismissal
    {
        bool operator==(const Dismissal&) const = default;
    };
    // A button by index or by title, or a dismissal.
    using Reply = std::variant<qsizetype, QString, Dismissal>;

    // Each question takes the next scripted reply. Once they are used up, the reply given to
    // replyAlways() answers, else a question is held when holding, else it is a test failure
    // and is dismissed.
    explicit ScriptedPrompter(QList<Reply> script = {});

    QCoro::Task<PromptAnswer> ask(const Prompt& prompt) override;
    void dismiss(const Prompt& prompt) override;

    void replyAlways(std::optional<Reply> reply) { m_always = std::move(reply); }
    void setHolding(bool holding) { m_holding = holding; }
    // Runs when a question arrives, as the user might act while it is on screen.
    void setBeforeAnswer(std::function<void(const Prompt&)> action)
    {
        m_beforeAnswer = std::move(action);
    }

    // Every question, in the order asked, and the milliseconds from the prompter's creation to
    // each.
    [[nodiscard]] const QList<Prompt>& asked() const { return m_asked; }
    [[nodiscard]] const QList<qint64>& askedAt() const { return m_askedAt; }
    // Held questions still waiting for an answer, oldest first.
    [[nodiscard]] qsizetype pendingCount() const { return m_pending.size(); }
    [[nodiscard]] const Prompt& pending(qsizetype index) const
    {
        return *m_pending.at(index)->prompt;
    }
    // Answers the held question at this position.
    void answer(qsizetype index, const Reply& reply);
    // Questions the asker dismissed, in order.
    [[nodiscard]] const QList<Prompt>& dismissed() const { return m_dismissed; }

private:
    struct Pending
    {
        const Prompt* prompt = nullptr;
        std::optional<PromptAnswer> answer;
        std::coroutine_handle<> waiter;
    };

    [[nodiscard]] static PromptAnswer resolve(const Reply& reply, const Prompt& prompt);

    QList<Reply> m_script;
    std::optional<Reply> m_always;
    bool m_holding = false;
    std::function<void(const Prompt&)> m_beforeAnswer;
    QList<Prompt> m_asked;
    QList<qint64> m_askedAt;
    QList<Prompt> m_dismissed;
    QList<std::shared_ptr<Pending>> m_pending;
    QElapsedTimer m_clock;
};
