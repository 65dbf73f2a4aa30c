/*
 * Turns an unsaved-edits prompt into a generic Question and hands it to the QuestionAsker. The
 * button index that comes back is mapped to the choice of the prompt button at that index, and
 * anything outside the buttons becomes cancel.
 */
#include "ui/dialogs/UnsavedEnvQuestions.h"

#include "ui/dialogs/QuestionAsker.h"

UnsavedEnvQuestions::UnsavedEnvQuestions(QuestionAsker& asker)
    : m_asker(asker)
{}

QCoro::Task<UnsavedEnvChoice> UnsavedEnvQuestions::ask(UnsavedEnvPrompt prompt)
{
    Question question;
    question.message = prompt.message;
    question.informativeText = prompt.informativeText;
    for (qsizetype i = 0; i < prompt.buttons.size(); ++i) {
        const UnsavedEnvButton& button = prompt.buttons.at(i);
        // A button that is both destructive and the cancel choice is shown as destructive.
        Question::Button::Role role = Question::Button::Role::accept;
        if (button.isDestructive)
            role = Question::Button::Role::destructive;
        else if (button.choice == UnsavedEnvChoice::cancel)
            role = Question::Button::Role::cancel;
        question.buttons.append({button.title, role});
        if (button.isDefault)
            question.defaultButton = static_cast<int>(i);
    }
    // The choices are kept by index, matching question.buttons one to one, so the answer can be
    // mapped back after the await.
    const QList<UnsavedEnvButton> buttons = prompt.buttons;
    QCoro::Task<int> asking = m_asker.ask(std::move(question));
    const int answer = co_await std::move(asking);
    // For example, noAnswer (-1) or an index of 3 with three buttons both end here as cancel.
    if (answer < 0 || answer >= buttons.size())
        co_return UnsavedEnvChoice::cancel;
    co_return buttons.at(answer).choice;
}
