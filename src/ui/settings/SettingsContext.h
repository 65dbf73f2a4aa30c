#pragma once

class AppTheme;
class BrowserCatalog;
class HTTPToken;
class MCPHTTPEndpoint;
class MCPService;

// What the settings window shows and acts through. The application owns every object; each
// outlives the window.
struct SettingsContext
{
    BrowserCatalog* browsers = nullptr;
    // Applies the appearance at once when the user changes it.
    AppTheme* theme = nullptr;
    // Connected clients and the activity log.
    MCPService* mcpService = nullptr;
    // The HTTP listener: its port, its error, and applying the settings again.
    MCPHTTPEndpoint* httpEndpoint = nullptr;
    // The token the listener checks, where it is kept, and its replacement.
    HTTPToken* httpToken = nullptr;
};
