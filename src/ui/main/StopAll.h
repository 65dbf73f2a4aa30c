#pragma once

#include "core/Prompter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ProcessManager;

// Stopping every active app, as the tray panel, the toolbar and the "Controlli" menu offer it:
// one app stops at once, two or more only after the user agrees.
namespace StopAll {

// "Ferma tutto", or "Ferma tutto (3)" while apps are active.
[[nodiscard]] QString title(int activeCount);
// The toolbar button's tooltip.
[[nodiscard]] QString toolTip(int activeCount);

// Asks when two or more apps are active (window-modal on the given window, else
// application-modal), then stops them all within the manager's stop-all timeout. True once the
// stop is over; false when nothing was stopped. The prompter is kept while its question is open.
[[nodiscard]] QCoro::Task<bool> run(ProcessManager* manager, std::shared_ptr<Prompter> prompter,
                                    QPointer<QObject> window = {});

} // namespace StopAll
