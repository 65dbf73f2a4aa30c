#pragma once

#include "core/InstanceLock.h"

#include <expected>

// The first step of every start that runs the program, windowed, headless or in the background:
// main calls it before it chooses the kind of application, so that both kinds run on a data folder
// only one at a time, whether or not there is a session bus.
namespace LaunchGuard {

// The data folder's lock, which the caller keeps until the process ends. When another copy holds
// it, or it cannot be taken, says so on standard error (naming the running copy's pid), asks that
// copy over the session bus, when there is one, to show its main window, and gives the process's
// exit status instead: 0 when the running copy was asked, 1 otherwise. Works before or after the
// application object is made.
[[nodiscard]] std::expected<InstanceLock, int> claim(int& argc, char** argv);

} // namespace LaunchGuard
