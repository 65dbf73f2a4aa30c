#pragma once

// Relay mode: the program started by an agent client copies its standard input to the running
// application's agent socket and the socket to its standard output, starting the application in
// the background when nothing answers. Only protocol bytes ever reach standard output.

// True when the program was started as "orvane-mcp" or with "--mcp-relay" among its arguments.
[[nodiscard]] bool relayRequested(int argc, const char* const argv[]);

// Never returns: the process exits with status 0 when the connection ends, or 1 when the
// application could not be reached.
[[noreturn]] void runRelay();
