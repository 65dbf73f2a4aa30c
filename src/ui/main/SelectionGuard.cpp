#include "ui/main/SelectionGuard.h"

#include "env/EnvEditorModel.h"
#include "env/EnvEditorRegistry.h"
#include "ui/envedit/EnvEditorQuestions.h"

#include <QWidget>

namespace {

constexpr qsizetype saveButton = 0;
constexpr qsizetype discardButton = 1;

} // namespace

SelectionGuard::SelectionGuard(EnvEditorRegistry* envEditors, Prompter& prompter, QWidget* window)
    : QObject(window)
    , m_envEditors(envEditors)
    , m_prompter(prompter)
{}

Prompt SelectionGuard::unsavedPrompt(const QList<EnvEditorModel*>& unsaved)
{
    QStringList names;
    for (const EnvEditorModel* model : unsaved)
        names.append(model->file().name);
    Prompt prompt(
        QStringLiteral("Salvare le modifiche ai file .env?"),
        QStringLiteral("Ci sono modifiche non salvate in ") + names.join(QStringLiteral(", "))
            + QStringLiteral("."),
        {QStringLiteral("Salva"), QStringLiteral("Non salvare"), QStringLiteral("Annulla")});
    prompt.defaultButton = saveButton;
    prompt.destructiveButton = discardButton;
    return prompt;
}

QCoro::Task<> SelectionGuard::request(std::optional<QString> appID)
{
    if (m_pending) {
        m_pending = std::move(appID);
        co_return;
    }
    if (appID == m_selection) {
        Q_EMIT requestSettled();
        co_return;
    }
    // Sorted by file name, as the question lists them.
    const QList<EnvEditorModel*> unsaved = m_selection && m_envEditors
                                               ? m_envEditors->unsavedModels(*m_selection)
                                               : QList<EnvEditorModel*>();
    if (unsaved.isEmpty()) {
        apply(std::move(appID));
        Q_EMIT requestSettled();
        co_return;
    }
    m_pending = std::move(appID);
    Q_EMIT requestSettled();
    const QPointer<SelectionGuard> self(this);
    // Awaited as a named value: g++ 12 may destroy a non-trivial temporary of an awaited
    // expression twice.
    Prompt prompt = unsavedPrompt(unsaved);
    prompt.window = parent();
    QCoro::Task<PromptAnswer> asking = m_prompter.ask(prompt);
    const PromptAnswer answer = co_await std::move(asking);
    if (!self)
        co_return;
    const bool save = answer == saveButton;
    const bool discard = answer == discardButton;
    const std::optional<QString> target = *m_pending;
    m_pending.reset();
    QStringList failures;
    if ((save || discard) && m_envEditors && m_selection) {
        // The sessions of the app as they are now: one may have been saved meanwhile.
        for (EnvEditorModel* model : m_envEditors->unsavedModels(*m_selection)) {
            if (discard) {
                model->discardChanges();
                continue;
            }
            // A session that cannot be saved (a conflict, a write error) keeps its edits; the
            // selection moves on all the same.
            if (const auto saved = model->save(false); !saved)
                failures.append(model->file().name + QStringLiteral(": ")
                                + saved.error().description());
        }
    }
    if (save || discard)
        apply(target);
    Q_EMIT requestSettled();
    if (failures.isEmpty())
        co_return;
    // The editor that would have reported it went with the selection, so the window says it.
    Prompt alert = EnvEditorQuestions::saveFailedPrompt(failures.join(u'\n'));
    alert.window = parent();
    QCoro::Task<PromptAnswer> telling = m_prompter.ask(alert);
    co_await std::move(telling);
}

void SelectionGuard::set(std::optional<QString> appID)
{
    apply(std::move(appID));
    Q_EMIT requestSettled();
}

void SelectionGuard::apply(std::optional<QString> appID)
{
    if (m_selection == appID)
        return;
    m_selection = std::move(appID);
    Q_EMIT selectionChanged(m_selection);
}
