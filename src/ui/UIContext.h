#pragma once

class AppAddresses;
class AppStore;
class BrowserCatalog;
class EnvEditorRegistry;
class OrphanMonitor;
class PortGuard;
class PortWatch;
class ProcessManager;
class WindowRouter;

// The application's long-lived objects that the windows show and act through. The application
// delegate owns them; every pointer outlives the windows it is handed to.
struct UIContext
{
    AppStore* store = nullptr;
    ProcessManager* processManager = nullptr;
    // Starts apps after checking their port; asks through the program's dialogs.
    PortGuard* portGuard = nullptr;
    BrowserCatalog* browsers = nullptr;
    EnvEditorRegistry* envEditors = nullptr;
    // Every app's address as its .env files make it; none: no address is shown.
    AppAddresses* addresses = nullptr;
    WindowRouter* router = nullptr;
    OrphanMonitor* orphanMonitor = nullptr;
    // The listener searches that every port warning shares; none: no warning watches its port.
    PortWatch* portWatch = nullptr;
};
