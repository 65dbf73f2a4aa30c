#include "agents/HeadlessConfirmer.h"
#include "agents/MCPConfirmationGate.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using Answer = MCPConfirmationGate::Answer;

namespace {

TEST(HeadlessConfirmer, TheGateDeclinesAtOnceAsUnavailable)
{
    // A day-long time-out: only an immediate answer lets the test finish.
    MCPConfirmationGate gate(std::make_shared<HeadlessConfirmer>(), std::chrono::hours(24));
    const Answer answer = QCoro::waitFor(gate.ask({QStringLiteral("Claude Code"),
                                                   QStringLiteral("avviare «web»"),
                                                   {},
                                                   QStringLiteral("Avvia")}));
    EXPECT_EQ(answer, Answer::unavailable);
}

TEST(HeadlessConfirmer, ItsOwnAnswerIsNo)
{
    HeadlessConfirmer confirmer;
    EXPECT_FALSE(confirmer.canAnswer());
    EXPECT_FALSE(QCoro::waitFor(confirmer.confirm({})));
}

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
