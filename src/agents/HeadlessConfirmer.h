#pragma once

#include "agents/MCPConfirmer.h"

// The confirmer of the program running without a window: no one can be asked, so every request
// is declined at once and the agent is told why.
class HeadlessConfirmer : public MCPConfirmer
{
public:
    QCoro::Task<bool> confirm(const MCPConfirmation& request) override;
    void dismiss(const MCPConfirmation& request) override;
    [[nodiscard]] bool canAnswer() const override { return false; }
};
