#include "core/HeadlessPrompter.h"

QCoro::Task<PromptAnswer> HeadlessPrompter::ask(const Prompt&)
{
    co_return std::nullopt;
}

void HeadlessPrompter::dismiss(const Prompt&)
{
    // Nothing is ever shown, so nothing is left to take away.
}
