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
    explicit Race(Prompt question)
        : prompt(std::move(question))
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

    // Awaited once, by the asker, which owns a reference to the race.
    struct Awaiter
    {
        Race* race;
        bool await_ready() const noexcept { return race->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { race->m_waiter = waiter; }
        Answer await_resume() const noexcept { return *race->answer; }
    };

    const Prompt prompt;
    std::optional<Answer> answer;

private:
    QTimer m_timer;
    std::coroutine_handle<> m_waiter;
};

constexpr qsizetype allowButton = 0;

// The user's side of the race. It runs detached and owns what it uses: the prompter and the
// question stay alive until the prompter has answered, however long after the race was decided.
QCoro::Task<> listen(std::shared_ptr<Prompter> prompter, std::shared_ptr<Race> race)
{
    const PromptAnswer choice = co_await prompter->ask(race->prompt);
    race->settle(choice == allowButton ? Answer::allowed : Answer::denied);
}

} // namespace

Prompt MCPConfirmation::prompt() const
{
    Prompt question;
    question.message = QStringLiteral("«") + client + QStringLiteral("» vuole ") + action;
    question.informativeText =
        details.join(QLatin1Char('\n'))
        + QStringLiteral("\n\nSenza risposta entro 60 secondi la richiesta viene rifiutata.");
    question.buttons = {allowTitle, QStringLiteral("Rifiuta")};
    question.defaultButton = allowButton;
    return question;
}

MCPConfirmationGate::MCPConfirmationGate(std::shared_ptr<Prompter> prompter,
                                         std::chrono::milliseconds timeout)
    : m_prompter(std::move(prompter))
    , m_timeout(timeout)
{}

QCoro::Task<MCPConfirmationGate::Answer> MCPConfirmationGate::ask(MCPConfirmation confirmation)
{
    // Copies, so that nothing below touches the gate after the first suspension.
    const std::shared_ptr<Prompter> prompter = m_prompter;
    if (!prompter->canAnswer())
        co_return Answer::unavailable;
    const auto race = std::make_shared<Race>(confirmation.prompt());
    race->startClock(m_timeout);
    listen(prompter, race);
    const Answer answer = co_await Race::Awaiter{race.get()};
    if (answer == Answer::expired)
        prompter->dismiss(race->prompt);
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
