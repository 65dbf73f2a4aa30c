#include "ui/envedit/EnvEditorQuestions.h"

#include "ui/dialogs/QuestionAsker.h"

namespace {

using Role = Question::Button::Role;

} // namespace

EnvEditorQuestions::EnvEditorQuestions(QuestionAsker& asker)
    : m_asker(asker)
{}

Question EnvEditorQuestions::unsavedQuestion(const QString& fileName)
{
    Question question;
    question.message = QStringLiteral("Salvare le modifiche a ") + fileName + u'?';
    question.informativeText =
        QStringLiteral("Le modifiche non salvate andranno perse se scegli di non salvarle.");
    question.buttons = {{QStringLiteral("Salva"), Role::accept},
                        {QStringLiteral("Non salvare"), Role::destructive},
                        {QStringLiteral("Annulla"), Role::cancel}};
    question.defaultButton = 0;
    question.icon = Question::Icon::warning;
    return question;
}

Question EnvEditorQuestions::conflictQuestion(const QString& fileName)
{
    Question question;
    question.message = QStringLiteral("Il file è cambiato sul disco");
    question.informativeText =
        QStringLiteral("Un altro programma ha modificato ")
        + (fileName.isEmpty() ? QStringLiteral("il file") : fileName)
        + QStringLiteral(" dopo l'apertura. Ricarica per vedere la versione sul disco (le tue "
                         "modifiche andranno perse) oppure sovrascrivila con le tue.");
    question.buttons = {{QStringLiteral("Ricarica"), Role::destructive},
                        {QStringLiteral("Sovrascrivi"), Role::accept},
                        {QStringLiteral("Annulla"), Role::cancel}};
    // Return loses nothing: both other answers drop someone's changes.
    question.defaultButton = 2;
    question.icon = Question::Icon::warning;
    return question;
}

Question EnvEditorQuestions::saveFailedQuestion(const QString& message)
{
    Question question;
    question.message = QStringLiteral("Impossibile salvare");
    question.informativeText = message;
    question.buttons = {{QStringLiteral("OK"), Role::accept}};
    question.icon = Question::Icon::critical;
    return question;
}

Question EnvEditorQuestions::openFailedQuestion(const QString& reason)
{
    Question question;
    question.message = QStringLiteral("Impossibile aprire il file");
    question.informativeText = reason;
    question.buttons = {{QStringLiteral("OK"), Role::accept}};
    question.icon = Question::Icon::critical;
    return question;
}

QCoro::Task<EnvEditorQuestions::UnsavedAnswer> EnvEditorQuestions::askUnsaved(QString fileName)
{
    QCoro::Task<int> asking = m_asker.ask(unsavedQuestion(fileName));
    switch (co_await std::move(asking)) {
    case 0:
        co_return UnsavedAnswer::save;
    case 1:
        co_return UnsavedAnswer::discard;
    default:
        co_return UnsavedAnswer::cancel;
    }
}

QCoro::Task<EnvEditorQuestions::ConflictAnswer> EnvEditorQuestions::askConflict(QString fileName)
{
    QCoro::Task<int> asking = m_asker.ask(conflictQuestion(fileName));
    switch (co_await std::move(asking)) {
    case 0:
        co_return ConflictAnswer::reload;
    case 1:
        co_return ConflictAnswer::overwrite;
    default:
        co_return ConflictAnswer::cancel;
    }
}

QCoro::Task<> EnvEditorQuestions::tellSaveFailed(QString message)
{
    QCoro::Task<int> telling = m_asker.ask(saveFailedQuestion(message));
    co_await std::move(telling);
}

QCoro::Task<> EnvEditorQuestions::tellOpenFailed(QString reason)
{
    QCoro::Task<int> telling = m_asker.ask(openFailedQuestion(reason));
    co_await std::move(telling);
}
