#include "ui/main/AppDeletion.h"

#include "core/AppStore.h"
#include "core/ProcessManager.h"

#include <QWidget>

namespace {

constexpr qsizetype deleteButton = 0;
constexpr qsizetype cancelButton = 1;

} // namespace

AppDeletion::AppDeletion(AppStore* store, ProcessManager* processManager, Prompter& prompter,
                         QWidget* window)
    : QObject(window)
    , m_store(store)
    , m_processManager(processManager)
    , m_prompter(prompter)
{}

Prompt AppDeletion::prompt(const AppEntry& entry)
{
    Prompt prompt(QStringLiteral("Eliminare «") + entry.name + QStringLiteral("»?"),
                  QStringLiteral("L'applicativo viene tolto dall'elenco. La cartella del progetto "
                                 "non viene toccata."),
                  {QStringLiteral("Elimina"), QStringLiteral("Annulla")});
    prompt.destructiveButton = deleteButton;
    // Return keeps the app: deleting takes a deliberate choice.
    prompt.defaultButton = cancelButton;
    return prompt;
}

QCoro::Task<> AppDeletion::confirmAndDelete(AppEntry entry)
{
    if (m_pending)
        co_return;
    m_pending = entry;
    const QPointer<AppDeletion> self(this);
    Prompt question = prompt(entry);
    question.window = parent();
    // Awaited as a named value: g++ 12 may destroy a non-trivial temporary of an awaited
    // expression twice.
    QCoro::Task<PromptAnswer> asking = m_prompter.ask(question);
    const PromptAnswer answer = co_await std::move(asking);
    if (!self)
        co_return;
    m_pending.reset();
    if (answer != deleteButton || !m_store)
        co_return;
    // Only a running app is asked to stop; its group ends on its own schedule.
    if (m_processManager)
        m_processManager->stop(entry.id);
    if (const auto removed = m_store->remove(entry.id); !removed) {
        Q_EMIT failed(removed.error().description());
        co_return;
    }
    Q_EMIT deleted(entry.id);
}
