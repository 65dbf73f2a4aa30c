#pragma once

// `orvane-deploy --http-token`: prints the bearer token of the agents' HTTP endpoint. A running
// copy is the authority and is asked first; only when none runs is the token read from its
// stores, or made and stored. Needs a QCoreApplication.
namespace HTTPTokenCommand {

// The process's exit status: 0 once the token is printed, 1 when there is none to print.
[[nodiscard]] int run();

} // namespace HTTPTokenCommand
