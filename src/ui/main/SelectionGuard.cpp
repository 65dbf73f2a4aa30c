#include "ui/main/SelectionGuard.h"

#include "env/EnvEditorModel.h"
#include "env/EnvEditorRegistry.h"
#include "ui/dialogs/QuestionAsker.h"

namespace {

enum Answer
{
    save = 0,
    discard = 1
};

} // namespace

SelectionGuard::SelectionGuard(EnvEditorRegistry* envEditors, QuestionAsker& asker, QObject* parent)
    : QObject(parent)
    , m_envEditors(envEditors)
    , m_asker(asker)
{}

Question SelectionGuard::unsavedQuestion(const QList<EnvEditorModel*>& unsaved)
{
    QStringList names;
    for (const EnvEditorModel* model : unsaved)
        names.append(model->file().name);
    Question question;
    question.message = QStringLiteral("Salvare le modifiche ai file .env?");
    question.informativeText = QStringLiteral("Ci sono modifiche non salvate in ")
                               + names.join(QStringLiteral(", ")) + QStringLiteral(".");
    question.buttons = {{QStringLiteral("Salva"), Question::Button::Role::accept},
                        {QStringLiteral("Non salvare"), Question::Button::Role::destructive},
                        {QStringLiteral("Annulla"), Question::Button::Role::cancel}};
    question.defaultButton = save;
    return question;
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
    QCoro::Task<int> asking = m_asker.ask(unsavedQuestion(unsaved));
    const int answer = co_await std::move(asking);
    if (!self)
        co_return;
    const std::optional<QString> target = *m_pending;
    m_pending.reset();
    if ((answer == save || answer == discard) && m_envEditors && m_selection) {
        // The sessions of the app as they are now: one may have been saved meanwhile.
        for (EnvEditorModel* model : m_envEditors->unsavedModels(*m_selection)) {
            if (answer == discard) {
                model->discardChanges();
                continue;
            }
            // A session that cannot be saved (a conflict, a write error) keeps its edits for the
            // editor to report; the selection moves on all the same.
            [[maybe_unused]] const auto saved = model->save(false);
        }
    }
    if (answer == save || answer == discard)
        apply(target);
    Q_EMIT requestSettled();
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
