#pragma once

#include "core/Prompter.h"

// The prompter of the program running without a window: no one can be asked, so every question
// is dismissed at once, which each asker takes as the user declining.
class HeadlessPrompter : public Prompter
{
public:
    QCoro::Task<PromptAnswer> ask(const Prompt& prompt) override;
    void dismiss(const Prompt& prompt) override;
    [[nodiscard]] bool canAnswer() const override { return false; }
};
