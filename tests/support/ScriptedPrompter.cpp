#include "ScriptedPrompter.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

#include <chrono>

ScriptedPrompter::ScriptedPrompter(QList<Reply> script)
    : m_script(std::move(script))
{
    m_clock.start();
}

PromptAnswer ScriptedPrompter::resolve(const Reply& reply, const Prompt& prompt)
{
    if (const auto* index = std::get_if<qsizetype>(&reply))
        return *index;
    if (const auto* title = std::get_if<QString>(&reply)) {
        const qsizetype index = prompt.buttons.indexOf(*title);
        if (index >= 0)
            return index;
        ADD_FAILURE() << "no button " << title->toStdString() << " in "
                      << prompt.message.toStdString();
    }
    return std::nullopt;
}

QCoro::Task<PromptAnswer> ScriptedPrompter::ask(const Prompt& prompt)
{
    m_asked.append(prompt);
    m_askedAt.append(m_clock.elapsed());
    if (m_beforeAnswer)
        m_beforeAnswer(prompt);
    std::optional<Reply> reply;
    if (!m_script.isEmpty())
        reply = m_script.takeFirst();
    else if (m_always)
        reply = m_always;

    if (reply) {
        const PromptAnswer answer = resolve(*reply, prompt);
        // A real alert answers later, from the event loop.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return answer;
    }
    if (!m_holding) {
        ADD_FAILURE() << "unexpected question: " << prompt.message.toStdString();
        co_return std::nullopt;
    }

    auto pending = std::make_shared<Pending>();
    pending->prompt = &prompt;
    m_pending.append(pending);
    struct Awaiter
    {
        Pending* pending; // plain: the frame's own reference keeps it alive
        bool await_ready() const noexcept { return pending->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { pending->waiter = waiter; }
        void await_resume() const noexcept {}
    };
    co_await Awaiter{pending.get()};
    co_return *pending->answer;
}

void ScriptedPrompter::dismiss(const Prompt& prompt)
{
    m_dismissed.append(prompt);
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i)->prompt == &prompt) {
            answer(i, Dismissal{});
            return;
        }
    }
}

void ScriptedPrompter::answer(qsizetype index, const Reply& reply)
{
    const std::shared_ptr<Pending> pending = m_pending.takeAt(index);
    pending->answer = resolve(reply, *pending->prompt);
    if (pending->waiter)
        pending->waiter.resume();
}
