#include "ui/main/StopAll.h"

#include "core/ProcessManager.h"
#include "ui/dialogs/QuestionAsker.h"

#include <QPointer>

namespace StopAll {

QString title(int activeCount)
{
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

QCoro::Task<bool> run(ProcessManager* manager, QuestionAsker& asker)
{
    if (!manager)
        co_return false;
    const QPointer<ProcessManager> alive(manager);
    const int count = manager->activeCount();
    if (count == 0)
        co_return false;
    if (count >= 2) {
        Question question;
        question.message =
            QStringLiteral("Arrestare ") + QString::number(count) + QStringLiteral(" app?");
        question.informativeText = QStringLiteral("Tutte le app in esecuzione verranno arrestate.");
        question.buttons = {{QStringLiteral("Arresta tutte"), Question::Button::Role::destructive},
                            {QStringLiteral("Annulla"), Question::Button::Role::cancel}};
        QCoro::Task<int> asking = asker.ask(std::move(question));
        const int answer = co_await std::move(asking);
        if (answer != 0 || !alive)
            co_return false;
    }
    alive->stopAll(timeout);
    co_return true;
}

} // namespace StopAll
