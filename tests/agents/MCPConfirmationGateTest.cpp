#include "agents/MCPConfirmationGate.h"

#include "ScriptedPrompter.h"
#include "TestEnvironment.h"
#include "core/HeadlessPrompter.h"

#include <QElapsedTimer>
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

// Answers within ask() itself, before the event loop runs again.
class ImmediatePrompter : public Prompter
{
public:
    explicit ImmediatePrompter(PromptAnswer answer)
        : m_answer(answer)
    {}
    QCoro::Task<PromptAnswer> ask(const Prompt&) override { co_return m_answer; }
    void dismiss(const Prompt&) override { ++dismissals; }
    int dismissals = 0;

private:
    PromptAnswer m_answer;
};

// Keeps every request open until the test answers it or the gate dismisses it.
std::shared_ptr<ScriptedPrompter> holdingPrompter()
{
    auto prompter = std::make_shared<ScriptedPrompter>();
    prompter->setHolding(true);
    return prompter;
}

const ScriptedPrompter::Reply allow = qsizetype(0);
const ScriptedPrompter::Reply refuse = QStringLiteral("Rifiuta");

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
    struct Case
    {
        const char* what;
        PromptAnswer answer;
        Answer expected;
    };
    const Case cases[] = {
        {"the allow button", 0, Answer::allowed},
        {"Rifiuta", 1, Answer::denied},
        {"Escape or closing the alert", std::nullopt, Answer::denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto prompter = std::make_shared<ImmediatePrompter>(c.answer);
        MCPConfirmationGate gate(prompter);
        const auto outcome = start(gate, request(QStringLiteral("web")));
        // Decided before the event loop ever ran.
        ASSERT_TRUE(outcome->answer.has_value());
        EXPECT_EQ(*outcome->answer, c.expected);
        EXPECT_EQ(prompter->dismissals, 0);
    }
}

TEST(MCPConfirmationGate, WithoutAnyoneToAnswerItDeclinesAtOnceAsUnavailable)
{
    // A day-long time-out: only an immediate answer lets the test finish.
    MCPConfirmationGate gate(std::make_shared<HeadlessPrompter>(), std::chrono::hours(24));
    const Answer answer = QCoro::waitFor(gate.ask(request(QStringLiteral("web"))));
    EXPECT_EQ(answer, Answer::unavailable);
}

TEST(MCPConfirmationGate, TheAlertShowsTheClientTheActionTheDetailsAndTheTimeLimit)
{
    struct Case
    {
        MCPConfirmation confirmation;
        QString informativeText;
    };
    const Case cases[] = {
        {request(QStringLiteral("web")),
         QStringLiteral(
             "Comando: npm run dev\n\nSenza risposta entro 60 secondi la richiesta viene "
             "rifiutata.")},
        {{QStringLiteral("Claude Code"),
          QStringLiteral("arrestare 2 app"),
          {},
          QStringLiteral("Arresta tutte")},
         QStringLiteral("\n\nSenza risposta entro 60 secondi la richiesta viene rifiutata.")},
        {{QStringLiteral("Claude Code"),
          QStringLiteral("modificare l'app «web»"),
          {QStringLiteral("Comando attuale: a"), QStringLiteral("Nuovo comando: b")},
          QStringLiteral("Modifica")},
         QStringLiteral("Comando attuale: a\nNuovo comando: b\n\nSenza risposta entro 60 secondi "
                        "la richiesta viene rifiutata.")},
    };
    for (const Case& c : cases) {
        const Prompt prompt = c.confirmation.prompt();
        EXPECT_EQ(prompt.message, QStringLiteral("«Claude Code» vuole ") + c.confirmation.action);
        EXPECT_EQ(prompt.informativeText, c.informativeText);
        EXPECT_EQ(prompt.buttons,
                  (QStringList{c.confirmation.allowTitle, QStringLiteral("Rifiuta")}));
        EXPECT_EQ(prompt.defaultButton, 0);
        EXPECT_EQ(prompt.destructiveButton, std::nullopt);
        EXPECT_EQ(prompt.window, nullptr);
    }
}

TEST(MCPConfirmationGate, UnansweredRequestExpiresAfterTheTimeoutAndIsDismissed)
{
    auto prompter = holdingPrompter();
    MCPConfirmationGate gate(prompter, 1s);
    QElapsedTimer clock;
    clock.start();
    const auto outcome = start(gate, request(QStringLiteral("web")));
    ASSERT_TRUE(waitUntil([&] { return outcome->answer.has_value(); }, 10000));
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(*outcome->answer, Answer::expired);
    ASSERT_EQ(prompter->dismissed().size(), 1);
    EXPECT_EQ(prompter->dismissed().first(), request(QStringLiteral("web")).prompt());
    EXPECT_EQ(prompter->pendingCount(), 0);
}

TEST(MCPConfirmationGate, AnswerGivenWhileWaitingCounts)
{
    auto prompter = holdingPrompter();
    MCPConfirmationGate gate(prompter);
    const auto outcome = start(gate, request(QStringLiteral("web")));
    ASSERT_EQ(prompter->pendingCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->answer.has_value());
    prompter->answer(0, allow);
    ASSERT_TRUE(waitUntil([&] { return outcome->answer.has_value(); }, 10000));
    EXPECT_EQ(*outcome->answer, Answer::allowed);
    EXPECT_TRUE(prompter->dismissed().isEmpty());
}

TEST(MCPConfirmationGate, ConcurrentRequestsGetTheirOwnAnswers)
{
    auto prompter = holdingPrompter();
    MCPConfirmationGate gate(prompter);
    const auto first = start(gate, request(QStringLiteral("web")));
    const auto second = start(gate, request(QStringLiteral("api")));
    ASSERT_EQ(prompter->pendingCount(), 2);
    EXPECT_EQ(prompter->pending(1), request(QStringLiteral("api")).prompt());
    prompter->answer(1, allow); // the second request first
    prompter->answer(0, refuse);
    ASSERT_TRUE(waitUntil([&] { return first->answer && second->answer; }, 10000));
    EXPECT_EQ(*first->answer, Answer::denied);
    EXPECT_EQ(*second->answer, Answer::allowed);
}

TEST(MCPConfirmationGate, ExpiryOfOneRequestLeavesTheOtherAlone)
{
    auto prompter = holdingPrompter();
    MCPConfirmationGate gate(prompter, 1s);
    // Two equal requests: the dismissal must reach the one that expired, not its twin.
    const auto first = start(gate, request(QStringLiteral("web")));
    const auto second = start(gate, request(QStringLiteral("web")));
    prompter->answer(1, allow);
    ASSERT_TRUE(waitUntil([&] { return first->answer && second->answer; }, 10000));
    EXPECT_EQ(*first->answer, Answer::expired);
    EXPECT_EQ(*second->answer, Answer::allowed);
    EXPECT_EQ(prompter->dismissed().size(), 1);
    EXPECT_EQ(prompter->pendingCount(), 0);
}

TEST(MCPConfirmationGate, RequestOutlivesTheGate)
{
    auto prompter = holdingPrompter();
    auto gate = std::make_unique<MCPConfirmationGate>(prompter, 10s);
    const auto outcome = start(*gate, request(QStringLiteral("web")));
    gate.reset();
    prompter->answer(0, allow);
    ASSERT_TRUE(waitUntil([&] { return outcome->answer.has_value(); }, 10000));
    EXPECT_EQ(*outcome->answer, Answer::allowed);
}

namespace {

struct SummaryCase
{
    Answer answer;
    std::optional<QString> expected;
};

class DenialSummary : public testing::TestWithParam<SummaryCase>
{
};

TEST_P(DenialSummary, NamesTheActionTheAgentAskedFor)
{
    EXPECT_EQ(
        MCPConfirmationGate::denialSummary(GetParam().answer, QStringLiteral("avviare «web»")),
        GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DenialSummary,
    testing::Values(
        SummaryCase{Answer::allowed, std::nullopt},
        SummaryCase{Answer::denied,
                    QStringLiteral("The user declined to avviare «web» in Orvane Deploy.")},
        SummaryCase{Answer::expired,
                    QStringLiteral("No answer from the user within 60 seconds: the "
                                   "request to avviare «web» was declined.")},
        SummaryCase{
            Answer::unavailable,
            QStringLiteral("No one can confirm in Orvane Deploy right now (it runs without a "
                           "window): the request to avviare «web» was declined.")}));

} // namespace
