#pragma once

#include "env/UnsavedEnvPrompter.h"

class QuestionAsker;

// The question about unsaved .env edits at quit, asked as a question; closing it cancels.
class UnsavedEnvQuestions : public UnsavedEnvPrompter
{
public:
    // The asker must outlive this object.
    explicit UnsavedEnvQuestions(QuestionAsker& asker);

    QCoro::Task<UnsavedEnvChoice> ask(UnsavedEnvPrompt prompt) override;

private:
    QuestionAsker& m_asker;
};
