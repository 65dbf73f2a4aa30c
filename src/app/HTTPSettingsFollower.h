#pragma once

#include "agents/MCPSettings.h"
#include "core/FileWatchError.h"
#include "core/PreferencesWatcher.h"

#include <QObject>

#include <expected>
#include <optional>

class MCPHTTPEndpoint;

// Keeps the agents' HTTP listener in step with the preferences when they change behind the
// program's back (preferences.json edited by hand), as the settings window does for its own
// changes: started, moved or stopped at once. Only a real change of the agents' switch, the HTTP
// switch or the port re-applies them, and only when the listener is not already as they say, so
// that a rewrite of the file (or the settings window's own change) does not drop HTTP sessions.
class HTTPSettingsFollower : public QObject
{
    Q_OBJECT

public:
    // The endpoint must outlive the follower (make it the follower's parent).
    explicit HTTPSettingsFollower(MCPHTTPEndpoint& endpoint, MCPSettings settings = MCPSettings(),
                                  QObject* parent = nullptr);

    // Starts following the preferences file; the error says why hand edits are not followed.
    [[nodiscard]] std::expected<void, FileWatchError> start();

Q_SIGNALS:
    // The preferences' folder went away and could not be watched again.
    void watchFailed(const FileWatchError& error);

private:
    struct Values
    {
        bool enabled = false;
        bool httpEnabled = false;
        quint16 port = 0;
        bool operator==(const Values&) const = default;
    };

    [[nodiscard]] Values read() const;
    void preferencesChanged();

    MCPHTTPEndpoint& m_endpoint;
    MCPSettings m_settings;
    PreferencesWatcher m_watcher;
    Values m_seen;
};
