#include "TestConfirmer.h"

QCoro::Task<bool> TestConfirmer::confirm(const MCPConfirmation& request)
{
    m_asked.append(request);
    if (m_mode != Mode::Hold)
        co_return m_mode == Mode::Allow;

    auto pending = std::make_shared<Pending>();
    pending->request = &request;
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

void TestConfirmer::dismiss(const MCPConfirmation& request)
{
    m_dismissed.append(request);
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i)->request == &request) {
            answer(i, false);
            return;
        }
    }
}

void TestConfirmer::answer(qsizetype index, bool allow)
{
    const std::shared_ptr<Pending> pending = m_pending.takeAt(index);
    pending->answer = allow;
    if (pending->waiter)
        pending->waiter.resume();
}
