#pragma once

#include "ui/UIContext.h"

class AppDelegate;

namespace DelegateContext {

// What the windows reach of the program's delegate: every long-lived object it owns, with the
// listener searches that the port warnings share (none: no warning watches its port), which the
// windowed program keeps beside the delegate.
[[nodiscard]] UIContext of(AppDelegate& delegate, PortWatch* portWatch);

} // namespace DelegateContext
