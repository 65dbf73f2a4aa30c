#pragma once

#include "core/HeadlessPrompter.h"

#include <memory>

// The program without any window, for machines without a display: the same objects and agent
// server as the windowed program, one copy per session, ended by SIGTERM, SIGINT or SIGHUP through
// the ordinary quit (apps stopped within the quit's bound). Needs a QCoreApplication, and the data
// folder's lock taken by the caller (LaunchGuard).
namespace HeadlessApplication {

// The process's exit status: 0 after a clean quit or after handing over to a running copy.
// Questions go to `prompter`; the program's own answers none, so agents' actions are declined,
// as nobody is there to answer.
[[nodiscard]] int run(std::shared_ptr<Prompter> prompter = std::make_shared<HeadlessPrompter>());

} // namespace HeadlessApplication
