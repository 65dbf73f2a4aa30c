#pragma once

#include "agents/MCPConfirmer.h"

class QuestionAsker;

// An agent's request put to the user as a question: allowed only by its first button; refused by
// "Rifiuta", Escape, closing it, or the gate taking it away when its time is up.
class ConfirmationQuestions : public MCPConfirmer
{
public:
    // The asker must outlive this object.
    explicit ConfirmationQuestions(QuestionAsker& asker);

    QCoro::Task<bool> confirm(const MCPConfirmation& request) override;
    void dismiss(const MCPConfirmation& request) override;

private:
    QuestionAsker& m_asker;
};
