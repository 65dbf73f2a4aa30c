#pragma once

class AppAddresses;
class AppStore;
class BrowserCatalog;
class EnvEditorRegistry;
class OrphanMonitor;
class PortGuard;
class PortWatch;
class ProcessManager;
class ReadinessTracker;
class WindowRouter;

// The application's long-lived objects that the windows show and act through. The application
// delegate owns them, and each outlives the windows it is handed to. What no window can work
// without is a reference; the pointers are what a window does without, each saying how.
struct UIContext
{
    AppStore& store;
    ProcessManager& processManager;
    BrowserCatalog& browsers;
    EnvEditorRegistry& envEditors;
    // Every app's address as its .env files make it.
    AppAddresses& addresses;
    // Whether each running app answers yet.
    ReadinessTracker& readiness;
    WindowRouter& router;
    // Starts apps after checking their port; asks through the program's dialogs. None: where no
    // question can be answered, the windows offer no start.
    PortGuard* portGuard = nullptr;
    // None: no banner offers the groups an earlier run left behind.
    OrphanMonitor* orphanMonitor = nullptr;
    // The listener searches that every port warning shares; none: no warning watches its port.
    PortWatch* portWatch = nullptr;
};
