#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

class ProcessManager;
class QuestionAsker;

// Stopping every active app, as the tray panel, the toolbar and the "Controlli" menu offer it:
// one app stops at once, two or more only after the user agrees.
namespace StopAll {

// How long the apps are given to stop before what is left is killed.
inline constexpr std::chrono::milliseconds timeout{6000};

// "Ferma tutto", or "Ferma tutto (3)" while apps are active.
[[nodiscard]] QString title(int activeCount);
// The toolbar button's tooltip.
[[nodiscard]] QString toolTip(int activeCount);

// Asks when two or more apps are active, then stops them all. True when the stop began.
[[nodiscard]] QCoro::Task<bool> run(ProcessManager* manager, QuestionAsker& asker);

} // namespace StopAll
