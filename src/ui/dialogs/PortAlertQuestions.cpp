#include "ui/dialogs/PortAlertQuestions.h"

#include "ui/dialogs/QuestionAsker.h"

PortAlertQuestions::PortAlertQuestions(QuestionAsker& asker)
    : m_asker(asker)
{}

QCoro::Task<int> PortAlertQuestions::ask(PortAlert alert)
{
    Question question;
    question.message = alert.message;
    question.informativeText = alert.informativeText;
    for (const QString& title : std::as_const(alert.buttons))
        question.buttons.append({title, Question::Button::Role::accept});
    QCoro::Task<int> asking = m_asker.ask(std::move(question));
    co_return co_await std::move(asking);
}
