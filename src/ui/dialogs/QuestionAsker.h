#pragma once

#include "ui/dialogs/Question.h"

#include <QCoro/QCoroTask>

// Puts questions to the user without blocking: the windowed program shows a dialog, tests answer
// from a script. Main thread only.
class QuestionAsker
{
public:
    // The answer when the dialog went away without a button (closed, or dismissed).
    static constexpr int noAnswer = -1;

    virtual ~QuestionAsker() = default;

    // The index of the chosen button, or noAnswer.
    [[nodiscard]] virtual QCoro::Task<int> ask(Question question) = 0;
    // Takes the questions with this tag off the screen; they answer noAnswer.
    virtual void dismiss(const void* tag) = 0;

protected:
    QuestionAsker() = default;
    QuestionAsker(const QuestionAsker&) = default;
    QuestionAsker& operator=(const QuestionAsker&) = default;
};
