#pragma once

#include "app/AppDelegate.h"
#include "core/PortWatch.h"
#include "ui/UIContext.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AppStore;
class MainWindow;
class MainWindows;
class MessageBoxPrompter;
class TrayIcon;

// What the benchmarks of the program at rest share: each state is measured in a process of its
// own (the benchmark's executable again), in a private home folder, as the program runs for the
// user: its delegate, its windows and its tray icon.
namespace IdleProgram {

// A private home; the environment is set before any application object.
[[nodiscard]] std::unique_ptr<QTemporaryDir> makeHome();
// User and system time of this process (its children, the apps, are not in it).
[[nodiscard]] double cpuSeconds();
[[nodiscard]] double residentMB();
void runFor(int milliseconds);
// Lets the program settle, then prints the processor time it used per minute over
// ORVANE_BENCH_IDLE_SECONDS (20 by default) as "<state> CPU: <value> s/min", and its resident
// memory when asked.
void measure(const QString& state, bool withMemory);
// Stops every app and waits until they are gone.
void stopApps(AppDelegate& delegate);

// The windowed program in a private home: its application, the delegate asking through the
// program's dialogs, and over the delegate's objects the main window and the tray icon. The
// apps are registered before the launch, as if from an earlier run.
class Windowed
{
public:
    Windowed(int& argc, char** argv, const std::function<void(AppStore&, const QString&)>& apps);
    ~Windowed();

    [[nodiscard]] AppDelegate& delegate() { return m_delegate; }
    [[nodiscard]] MainWindow* open();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QApplication m_application;
    std::shared_ptr<MessageBoxPrompter> m_prompter;
    AppDelegate m_delegate;
    PortWatch m_portWatch;
    UIContext m_context;
    std::unique_ptr<MainWindows> m_windows;
    std::unique_ptr<TrayIcon> m_tray;
};

// With "--phase <name>", runs that phase's function; without, runs this executable once per
// phase, in order, and prints what each printed. The exit code says whether all went well.
using Phase = std::function<int(int& argc, char** argv)>;
[[nodiscard]] int run(int& argc, char** argv, const char* benchmark,
                      const std::vector<std::pair<const char*, Phase>>& phases);

} // namespace IdleProgram
