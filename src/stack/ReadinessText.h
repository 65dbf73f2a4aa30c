#pragma once

#include "stack/ReadinessState.h"

#include <QString>

// How readiness reads for the user, in the log and in the windows.
namespace ReadinessText {

// "pronta in 2,3 s", "in attesa di :5173, 4 s", "non pronta dopo 180 s: in attesa di :5173";
// empty when the app is not running.
[[nodiscard]] QString phrase(const ReadinessState& state);
// The log's line once the app is ready: "✓ Pronta in 2,3 s".
[[nodiscard]] QString readyNote(double secondsToReady);
// The log's line when the bound passes first.
[[nodiscard]] QString lateNote(const ReadinessState& state);

} // namespace ReadinessText
