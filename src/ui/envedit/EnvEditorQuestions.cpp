/*
 * Builds the editor's prompts with fixed button orders and puts them to the Prompter about the
 * editor's window. Every question goes through the private ask, which records a pointer to its
 * prompt while the question is open, so dismissAll can hand each open one back to the prompter.
 * The typed askers map the returned index back through the same constants used to build the
 * prompts; any other answer, dismissed included, counts as cancel.
 */
#include "ui/envedit/EnvEditorQuestions.h"

#include <QWidget>

#include <utility>

namespace {

// These are indexes into the title lists below, in their order; reordering a list's titles needs
// the matching constants changed too.
constexpr qsizetype saveButton = 0;
constexpr qsizetype discardButton = 1;
constexpr qsizetype reloadButton = 0;
constexpr qsizetype overwriteButton = 1;
constexpr qsizetype conflictCancelButton = 2;

} // namespace

EnvEditorQuestions::EnvEditorQuestions(Prompter& prompter, QWidget* window)
    : m_prompter(prompter)
    , m_window(window)
{}

Prompt EnvEditorQuestions::unsavedPrompt(const QString& fileName)
{
    Prompt prompt(
        QStringLiteral("Salvare le modifiche a ") + fileName + u'?',
        QStringLiteral("Le modifiche non salvate andranno perse se scegli di non salvarle."),
        {QStringLiteral("Salva"), QStringLiteral("Non salvare"), QStringLiteral("Annulla")});
    prompt.defaultButton = saveButton;
    prompt.destructiveButton = discardButton;
    return prompt;
}

Prompt EnvEditorQuestions::conflictPrompt(const QString& fileName)
{
    Prompt prompt(
        QStringLiteral("Il file è cambiato sul disco"),
        QStringLiteral("Un altro programma ha modificato ")
            + (fileName.isEmpty() ? QStringLiteral("il file") : fileName)
            + QStringLiteral(" dopo l'apertura. Ricarica per vedere la versione sul "
                             "disco (le tue modifiche andranno perse) oppure "
                             "sovrascrivila con le tue."),
        {QStringLiteral("Ricarica"), QStringLiteral("Sovrascrivi"), QStringLiteral("Annulla")});
    // Return loses nothing: both other answers drop someone's changes.
    prompt.defaultButton = conflictCancelButton;
    prompt.destructiveButton = reloadButton;
    return prompt;
}

Prompt EnvEditorQuestions::saveFailedPrompt(const QString& message)
{
    return Prompt(QStringLiteral("Impossibile salvare"), message, {QStringLiteral("OK")});
}

Prompt EnvEditorQuestions::openFailedPrompt(const QString& reason)
{
    return Prompt(QStringLiteral("Impossibile aprire il file"), reason, {QStringLiteral("OK")});
}

QCoro::Task<PromptAnswer> EnvEditorQuestions::ask(Prompt prompt)
{
    // QPointer reads null once the window is destroyed, so prompt.window is then null.
    prompt.window = m_window.data();
    // Shared with this frame: the list may outlive this object while the question is answered.
    const std::shared_ptr<QList<const Prompt*>> open = m_open;
    // The pointer targets the prompt in this coroutine's frame, which lives until the answer
    // arrives and the entry is removed again.
    open->append(&prompt);
    // Awaited as a named value: g++ 12 may destroy a non-trivial temporary of an awaited
    // expression twice.
    QCoro::Task<PromptAnswer> asking = m_prompter.ask(prompt);
    const PromptAnswer answer = co_await std::move(asking);
    // If dismissAll has already emptied the list, this finds nothing and does nothing.
    open->removeOne(&prompt);
    co_return answer;
}

void EnvEditorQuestions::dismissAll()
{
    // The list is swapped out before the loop, so a task that removes its entry during a dismiss
    // call touches the emptied list, not the one being walked.
    const QList<const Prompt*> open = std::exchange(*m_open, {});
    for (const Prompt* prompt : open)
        m_prompter.dismiss(*prompt);
}

QCoro::Task<EnvEditorQuestions::UnsavedAnswer> EnvEditorQuestions::askUnsaved(QString fileName)
{
    QCoro::Task<PromptAnswer> asking = ask(unsavedPrompt(fileName));
    const PromptAnswer answer = co_await std::move(asking);
    if (answer == saveButton)
        co_return UnsavedAnswer::save;
    if (answer == discardButton)
        co_return UnsavedAnswer::discard;
    // Cancel (index 2), a dismissed question or any other index ends here.
    co_return UnsavedAnswer::cancel;
}

QCoro::Task<EnvEditorQuestions::ConflictAnswer> EnvEditorQuestions::askConflict(QString fileName)
{
    QCoro::Task<PromptAnswer> asking = ask(conflictPrompt(fileName));
    const PromptAnswer answer = co_await std::move(asking);
    // Here index 0 means reload, not save: each prompt has its own button order.
    if (answer == reloadButton)
        co_return ConflictAnswer::reload;
    if (answer == overwriteButton)
        co_return ConflictAnswer::overwrite;
    co_return ConflictAnswer::cancel;
}

QCoro::Task<> EnvEditorQuestions::tellSaveFailed(QString message)
{
    // The answer is ignored; the task just ends when the message goes away.
    QCoro::Task<PromptAnswer> telling = ask(saveFailedPrompt(message));
    co_await std::move(telling);
}

QCoro::Task<> EnvEditorQuestions::tellOpenFailed(QString reason)
{
    QCoro::Task<PromptAnswer> telling = ask(openFailedPrompt(reason));
    co_await std::move(telling);
}
