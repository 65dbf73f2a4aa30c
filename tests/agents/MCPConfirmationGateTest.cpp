#include "agents/MCPConfirmationGate.h"

#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <coroutine>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Answer = MCPConfirmationGate::Answer;

namespace {

MCPConfirmation request(const QString& app)
{
    return {QStringLiteral("Claude Code"),
            QStringLiteral("avviare «%1»").arg(app),
            {QStringLiteral("Comando: npm run dev")},
            QStringLiteral("Avvia")};
}

class ImmediateConfirmer : public MCPConfirmer
{
public:
    explicit ImmediateConfirmer(bool allow)
        : m_allow(allow)
    {}
    QCoro::Task<bool> confirm(const MCPConfirmation&) override { co_return m_allow; }
    void dismiss(const MCPConfirmation&) override { ++dismissals; }
    int dismissals = 0;

private:
    bool m_allow;
};

// Keeps every request pending until the test answers it or the gate dismisses it.
class ManualConfirmer : public MCPConfirmer
{
public:
    struct Pending
    {
        const MCPConfirmation* request = nullptr;
        std::optional<bool> answer;
        std::coroutine_handle<> waiter;
    };

    QCoro::Task<bool> confirm(const MCPConfirmation& request) override
    {
        auto pending = std::make_shared<Pending>();
        pending->request = &request;
        m_pending.append(pending);
        struct Awaiter
        {
            Pending* pending; // plain: the frame's own reference keeps it alive
            bool await_ready() const noexcept { return pending->answer.has_value(); }
            void await_suspend(std::coroutine_handle<> waiter) noexcept
            {
                pending->waiter = waiter;
            }
            void await_resume() const noexcept {}
        };
        co_await Awaiter{pending.get()};
        co_return *pending->answer;
    }

    void dismiss(const MCPConfirmation& request) override
    {
        dismissed.append(request);
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (m_pending.at(i)->request == &request) {
                answer(i, false);
                return;
            }
        }
    }

    [[nodiscard]] qsizetype pendingCount() const { return m_pending.size(); }
    [[nodiscard]] const MCPConfirmation& pendingRequest(qsizetype index) const
    {
        return *m_pending.at(index)->request;
    }

    void answer(qsizetype index, bool allow)
    {
        const std::shared_ptr<Pending> pending = m_pending.takeAt(index);
        pending->answer = allow;
        if (pending->waiter)
            pending->waiter.resume();
    }

    QList<MCPConfirmation> dismissed;

private:
    QList<std::shared_ptr<Pending>> m_pending;
};

// Runs an ask to its end in the background and keeps its answer.
struct Outcome
{
    std::optional<Answer> answer;
};

std::shared_ptr<Outcome> start(MCPConfirmationGate& gate, const MCPConfirmation& confirmation)
{
    auto outcome = std::make_shared<Outcome>();
    gate.ask(confirmation).then([outcome](Answer answer) { outcome->answer = answer; });
    return outcome;
}

} // namespace

TEST(MCPConfirmationGate, ImmediateAnswersNeedNoWait)
{
    for (const bool allow : {true, false}) {
        auto confirmer = std::make_shared<ImmediateConfirmer>(allow);
        MCPConfirmationGate gate(confirmer);
        const auto outcome = start(gate, request(QStringLiteral("web")));
        // Decided before the event loop ever ran.
        ASSERT_TRUE(outcome->answer.has_value());
        EXPECT_EQ(*outcome->answer, allow ? Answer::allowed : Answer::denied);
        EXPECT_EQ(confirmer->dismissals, 0);
    }
}

TEST(MCPConfirmationGate, UnansweredRequestExpiresAfterTheTimeoutAndIsDismissed)
{
    auto confirmer = std::make_shared<ManualConfirmer>();
    MCPConfirmationGate gate(confirmer, 1s);
    QElapsedTimer clock;
    clock.start();
    const auto outcome = start(gate, request(QStringLiteral("web")));
    ASSERT_TRUE(waitUntil([&] { return outcome->answer.has_value(); }, 10000));
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(*outcome->answer, Answer::expired);
    ASSERT_EQ(confirmer->dismissed.size(), 1);
    EXPECT_EQ(confirmer->dismissed.first(), request(QStringLiteral("web")));
    EXPECT_EQ(confirmer->pendingCount(), 0);
}

TEST(MCPConfirmationGate, AnswerGivenWhileWaitingCounts)
{
    auto confirmer = std::make_shared<ManualConfirmer>();
    MCPConfirmationGate gate(confirmer);
    const auto outcome = start(gate, request(QStringLiteral("web")));
    ASSERT_EQ(confirmer->pendingCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->answer.has_value());
    confirmer->answer(0, true);
    ASSERT_TRUE(waitUntil([&] { return outcome->answer.has_value(); }, 10000));
    EXPECT_EQ(*outcome->answer, Answer::allowed);
    EXPECT_TRUE(confirmer->dismissed.isEmpty());
}

TEST(MCPConfirmationGate, ConcurrentRequestsGetTheirOwnAnswers)
{
    auto confirmer = std::make_shared<ManualConfirmer>();
    MCPConfirmationGate gate(confirmer);
    const auto first = start(gate, request(QStringLiteral("web")));
    const auto second = start(gate, request(QStringLiteral("api")));
    ASSERT_EQ(confirmer->pendingCount(), 2);
    EXPECT_EQ(confirmer->pendingRequest(1), request(QStringLiteral("api")));
    confirmer->answer(1, true); // the second request first
    confirmer->answer(0, false);
    ASSERT_TRUE(waitUntil([&] { return first->answer && second->answer; }, 10000));
    EXPECT_EQ(*first->answer, Answer::denied);
    EXPECT_EQ(*second->answer, Answer::allowed);
}

TEST(MCPConfirmationGate, ExpiryOfOneRequestLeavesTheOtherAlone)
{
    auto confirmer = std::make_shared<ManualConfirmer>();
    MCPConfirmationGate gate(confirmer, 1s);
    // Two equal requests: the dismissal must reach the one that expired, not its twin.
    const auto first = start(gate, request(QStringLiteral("web")));
    const auto second = start(gate, request(QStringLiteral("web")));
    confirmer->answer(1, true);
    ASSERT_TRUE(waitUntil([&] { return first->answer && second->answer; }, 10000));
    EXPECT_EQ(*first->answer, Answer::expired);
    EXPECT_EQ(*second->answer, Answer::allowed);
    EXPECT_EQ(confirmer->dismissed.size(), 1);
    EXPECT_EQ(confirmer->pendingCount(), 0);
}

TEST(MCPConfirmationGate, RequestOutlivesTheGate)
{
    auto confirmer = std::make_shared<ManualConfirmer>();
    auto gate = std::make_unique<MCPConfirmationGate>(confirmer, 10s);
    const auto outcome = start(*gate, request(QStringLiteral("web")));
    gate.reset();
    confirmer->answer(0, true);
    ASSERT_TRUE(waitUntil([&] { return outcome->answer.has_value(); }, 10000));
    EXPECT_EQ(*outcome->answer, Answer::allowed);
}
