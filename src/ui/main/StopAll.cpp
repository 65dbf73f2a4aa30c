/*
 * Gives the stop-all command its label and tooltip from the active count, and runs it as a
 * coroutine: confirm when two or more apps are active, then await the manager's stopAll. The
 * result tells the caller whether a stop took place.
 */
#include "ui/main/StopAll.h"

#include "core/ProcessManager.h"

namespace StopAll {

namespace {

constexpr qsizetype stopButton = 0;

} // namespace

QString title(int activeCount)
{
    // Zero apps give the bare label; 3 give "Ferma tutto (3)".
    if (activeCount == 0)
        return QStringLiteral("Ferma tutto");
    return QStringLiteral("Ferma tutto (") + QString::number(activeCount) + QLatin1Char(')');
}

QString toolTip(int activeCount)
{
    if (activeCount == 0)
        return QStringLiteral("Nessuna app in esecuzione");
    return QStringLiteral("Arresta le ") + QString::number(activeCount)
           + QStringLiteral(" app attive (Ctrl+Alt+.)");
}

QCoro::Task<bool> run(ProcessManager* manager, std::shared_ptr<Prompter> prompter,
                      QPointer<QObject> window)
{
    // A missing manager or prompter returns false without asking.
    if (!manager || !prompter)
        co_return false;
    // The manager may be destroyed while the question is open, so it is watched and checked after
    // the await.
    const QPointer<ProcessManager> alive(manager);
    const int count = manager->activeCount();
    if (count == 0)
        co_return false;
    // A single active app stops without a question.
    if (count >= 2) {
        Prompt question(QStringLiteral("Arrestare ") + QString::number(count)
                            + QStringLiteral(" app?"),
                        QStringLiteral("Tutte le app in esecuzione verranno arrestate."),
                        {QStringLiteral("Arresta tutte"), QStringLiteral("Annulla")});
        // "Arresta tutte" is both the default and the destructive button.
        question.destructiveButton = stopButton;
        question.defaultButton = stopButton;
        question.window = window;
        // Awaited as a named value: g++ 12 may destroy a non-trivial temporary of an awaited
        // expression twice.
        QCoro::Task<PromptAnswer> asking = prompter->ask(question);
        const PromptAnswer answer = co_await std::move(asking);
        // "Annulla", any other answer, or a manager gone meanwhile ends without stopping.
        if (answer != stopButton || !alive)
            co_return false;
    }
    // Awaiting stopAll means true comes only once the stop is over.
    QCoro::Task<> stopping = alive->stopAll();
    co_await std::move(stopping);
    co_return true;
}

} // namespace StopAll
