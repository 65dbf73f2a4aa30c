#pragma once

// The program with its windows: the same objects and agent server as the headless program, the
// main window shown at the start (none with --background), one copy per session, and a quit that
// asks about unsaved .env edits and stops the apps. Closing the main window does not quit.
namespace WindowedApplication {

// Whether windows can be shown: a display to show them on, or a Qt platform named explicitly.
[[nodiscard]] bool canShowWindows();

// The process's exit status. Without a display a background start runs as the headless program
// does, and an ordinary start fails saying so.
[[nodiscard]] int run(int& argc, char** argv, bool background);

} // namespace WindowedApplication
