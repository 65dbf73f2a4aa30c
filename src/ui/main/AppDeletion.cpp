#include "ui/main/AppDeletion.h"

#include "core/AppStore.h"
#include "core/ProcessManager.h"
#include "ui/dialogs/QuestionAsker.h"

namespace {

constexpr int deleteButton = 0;

} // namespace

AppDeletion::AppDeletion(AppStore* store, ProcessManager* processManager, QuestionAsker& asker,
                         QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_processManager(processManager)
    , m_asker(asker)
{}

Question AppDeletion::question(const AppEntry& entry)
{
    Question question;
    question.message = QStringLiteral("Eliminare «") + entry.name + QStringLiteral("»?");
    question.informativeText = QStringLiteral(
        "L'applicativo viene tolto dall'elenco. La cartella del progetto non viene toccata.");
    question.buttons = {{QStringLiteral("Elimina"), Question::Button::Role::destructive},
                        {QStringLiteral("Annulla"), Question::Button::Role::cancel}};
    // Return keeps the app: deleting takes a deliberate choice.
    question.defaultButton = 1;
    return question;
}

QCoro::Task<> AppDeletion::confirmAndDelete(AppEntry entry)
{
    if (m_pending)
        co_return;
    m_pending = entry;
    const QPointer<AppDeletion> self(this);
    QCoro::Task<int> asking = m_asker.ask(question(entry));
    const int answer = co_await std::move(asking);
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
