#pragma once

// What the windowed application offers the window router: the main windows that are open now.
// The headless application has none and installs no host.
class MainWindowHost
{
public:
    virtual ~MainWindowHost() = default;

    // Brings the first open main window forward and makes it the active one; false when every
    // main window is closed.
    [[nodiscard]] virtual bool raiseMainWindow() = 0;

protected:
    MainWindowHost() = default;
    MainWindowHost(const MainWindowHost&) = default;
    MainWindowHost& operator=(const MainWindowHost&) = default;
};
