#include "core/HeadlessPrompter.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessPrompter, NobodyCanAnswerSoEveryQuestionIsDismissedAtOnce)
{
    HeadlessPrompter prompter;
    EXPECT_FALSE(prompter.canAnswer());
    const Prompt prompt{QStringLiteral("Salvare?"), {}, {QStringLiteral("Salva")}};
    QCoro::Task<PromptAnswer> asking = prompter.ask(prompt);
    // Decided before the event loop ever ran.
    ASSERT_TRUE(asking.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(asking)), std::nullopt);
    prompter.dismiss(prompt); // nothing to take away, and no harm done
}

} // namespace
