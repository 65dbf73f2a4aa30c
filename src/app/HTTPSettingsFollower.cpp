#include "app/HTTPSettingsFollower.h"

#include "agents/http/MCPHTTPEndpoint.h"

#include <utility>

HTTPSettingsFollower::HTTPSettingsFollower(MCPHTTPEndpoint& endpoint, MCPSettings settings,
                                           QObject* parent)
    : QObject(parent)
    , m_endpoint(endpoint)
    , m_settings(std::move(settings))
    , m_seen(read())
{
    connect(&m_watcher, &PreferencesWatcher::changed, this,
            &HTTPSettingsFollower::preferencesChanged);
    connect(&m_watcher, &PreferencesWatcher::watchFailed, this, &HTTPSettingsFollower::watchFailed);
}

std::expected<void, FileWatchError> HTTPSettingsFollower::start()
{
    return m_watcher.start();
}

HTTPSettingsFollower::Values HTTPSettingsFollower::read() const
{
    return {m_settings.enabled(), m_settings.httpEnabled(), m_settings.httpPort()};
}

void HTTPSettingsFollower::preferencesChanged()
{
    const Values now = read();
    if (now == m_seen)
        return; // another key changed, or the same values were written again
    m_seen = now;
    // The settings window applies its own changes; a listener already as wanted keeps its
    // sessions.
    const std::optional<quint16> listening = m_endpoint.httpPort();
    if (now.enabled && now.httpEnabled ? listening == now.port : !listening)
        return;
    m_endpoint.applyHTTPSettings();
}
