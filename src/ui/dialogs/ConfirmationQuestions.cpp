/*
 * Turns an agent's confirmation request into a two-button question for the asker and maps the
 * answer to allowed or refused.
 */
#include "ui/dialogs/ConfirmationQuestions.h"

#include "ui/dialogs/QuestionAsker.h"

ConfirmationQuestions::ConfirmationQuestions(QuestionAsker& asker)
    : m_asker(asker)
{}

QCoro::Task<bool> ConfirmationQuestions::confirm(const MCPConfirmation& request)
{
    Question question;
    question.message =
        QStringLiteral("«") + request.client + QStringLiteral("» vuole ") + request.action;
    question.informativeText =
        request.details.join(QLatin1Char('\n'))
        + QStringLiteral("\n\nSenza risposta entro 60 secondi la richiesta viene rifiutata.");
    question.buttons = {{request.allowTitle, Question::Button::Role::accept},
                        {QStringLiteral("Rifiuta"), Question::Button::Role::cancel}};
    // The request's address is the tag, so dismiss finds this question again by the same request.
    question.tag = &request;
    QCoro::Task<int> asking = m_asker.ask(std::move(question));
    // Only index 0, the allow button, confirms. Any other answer refuses, such as Rifiuta's 1 or
    // no answer at all.
    co_return co_await std::move(asking) == 0;
}

void ConfirmationQuestions::dismiss(const MCPConfirmation& request)
{
    m_asker.dismiss(&request);
}
