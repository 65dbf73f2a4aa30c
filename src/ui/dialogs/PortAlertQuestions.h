#pragma once

#include "core/PortGuardPrompter.h"

class QuestionAsker;

// The port guard's alerts as questions: a warning whose first button is the default.
class PortAlertQuestions : public PortGuardPrompter
{
public:
    // The asker must outlive this object.
    explicit PortAlertQuestions(QuestionAsker& asker);

    QCoro::Task<int> ask(PortAlert alert) override;

private:
    QuestionAsker& m_asker;
};
