#include "agents/MCPConfirmationGate.h"

#include <QCoreApplication>
#include <QTimer>
#include <coroutine>
#include <optional>
#include <utility>

namespace {

using Answer = MCPConfirmationGate::Answer;

// One request's race between the user and the clock. Both contenders and the asking coroutine
// share it; whoever settles first decides, later results are ignored.
class Race : public std::enable_shared_from_this<Race>
{
public:
    explicit Race(MCPConfirmation request)
        : confirmation(std::move(request))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { settle(Answer::expired); });
    }

    void startClock(std::chrono::milliseconds timeout) { m_timer.start(timeout); }

    void settle(Answer result)
    {
        if (answer)
            return;
        answer = result;
        m_timer.stop();
        if (!m_waiter)
            return;
        // Resume from the event loop, never from inside the contender that settled: the asker
        // may then finish and free the race, timer included, while that contender still runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = shared_from_this()] { std::exchange(self->m_waiter, {}).resume(); },
            Qt::QueuedConnection);
    }

    // Awaited once, by the asker, which owns a reference to the race. It holds a plain pointer:
    // g++ 12 may destroy a temporary of a co_await expression twice, which a shared_ptr does
    // not survive.
    struct Awaiter
    {
        Race* race;
        bool await_ready() const noexcept { return race->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { race->m_waiter = waiter; }
        Answer await_resume() const noexcept { return *race->answer; }
    };

    const MCPConfirmation confirmation;
    std::optional<Answer> answer;

private:
    QTimer m_timer;
    std::coroutine_handle<> m_waiter;
};

// The user's side of the race. It runs detached and owns what it uses: the confirmer and the
// request stay alive until the confirmer has answered, however long after the race was decided.
QCoro::Task<> listen(std::shared_ptr<MCPConfirmer> confirmer, std::shared_ptr<Race> race)
{
    const bool allowed = co_await confirmer->confirm(race->confirmation);
    race->settle(allowed ? Answer::allowed : Answer::denied);
}

} // namespace

MCPConfirmationGate::MCPConfirmationGate(std::shared_ptr<MCPConfirmer> confirmer,
                                         std::chrono::milliseconds timeout)
    : m_confirmer(std::move(confirmer))
    , m_timeout(timeout)
{}

QCoro::Task<MCPConfirmationGate::Answer> MCPConfirmationGate::ask(MCPConfirmation confirmation)
{
    // Copies, so that nothing below touches the gate after the first suspension.
    const std::shared_ptr<MCPConfirmer> confirmer = m_confirmer;
    if (!confirmer->canAnswer())
        co_return Answer::unavailable;
    const auto race = std::make_shared<Race>(std::move(confirmation));
    race->startClock(m_timeout);
    listen(confirmer, race);
    const Answer answer = co_await Race::Awaiter{race.get()};
    if (answer == Answer::expired)
        confirmer->dismiss(race->confirmation);
    co_return answer;
}

std::optional<QString> MCPConfirmationGate::denialSummary(Answer answer, const QString& action)
{
    switch (answer) {
    case Answer::allowed:
        return std::nullopt;
    case Answer::denied:
        return QStringLiteral("The user declined to ") + action
               + QStringLiteral(" in Orvane Deploy.");
    case Answer::expired:
        return QStringLiteral("No answer from the user within 60 seconds: the request to ") + action
               + QStringLiteral(" was declined.");
    case Answer::unavailable:
        return QStringLiteral("No one can confirm in Orvane Deploy right now (it runs without a "
                              "window): the request to ")
               + action + QStringLiteral(" was declined.");
    }
    return std::nullopt;
}
