#pragma once

#include "core/AppEntry.h"
#include "core/Preferences.h"

#include <QMap>
#include <QString>
#include <expected>

// The permission groups of the agent tools: what the user allows agents to do.
enum class MCPToolGroup
{
    read,
    control,
    editApps,
    editEnv
};

// The user's choices about agents, read from the preferences at every call and never cached, so
// a change in the settings window counts at the next tool call. Setters rewrite the preferences
// file; their error is the system's reason.
class MCPSettings
{
public:
    static constexpr quint16 defaultHTTPPort = 47800;

    explicit MCPSettings(Preferences preferences = Preferences());

    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool allowControl() const;
    [[nodiscard]] bool allowEditApps() const;
    [[nodiscard]] bool allowEditEnv() const;
    [[nodiscard]] bool allowSensitiveValues() const;
    [[nodiscard]] bool confirmControl() const;
    [[nodiscard]] bool httpEnabled() const;
    // The stored port when it lies in 1024...65535, otherwise 47800.
    [[nodiscard]] quint16 httpPort() const;

    [[nodiscard]] std::expected<void, QString> setEnabled(bool value);
    [[nodiscard]] std::expected<void, QString> setAllowControl(bool value);
    [[nodiscard]] std::expected<void, QString> setAllowEditApps(bool value);
    [[nodiscard]] std::expected<void, QString> setAllowEditEnv(bool value);
    [[nodiscard]] std::expected<void, QString> setAllowSensitiveValues(bool value);
    [[nodiscard]] std::expected<void, QString> setConfirmControl(bool value);
    [[nodiscard]] std::expected<void, QString> setHTTPEnabled(bool value);
    [[nodiscard]] std::expected<void, QString> setHTTPPort(quint16 port);

    // The group's own switch: Read always, the others by their setting. Agents as a whole also
    // need enabled(), which callers check first.
    [[nodiscard]] bool isAllowed(MCPToolGroup group) const;

    // App id -> approved command. A stored value that is not an object of strings counts as
    // empty, and the next write then starts from an empty map.
    [[nodiscard]] QMap<QString, QString> trustedCommands() const;
    // The app's current command is exactly the one approved for its id.
    [[nodiscard]] bool isTrusted(const AppEntry& app) const;
    [[nodiscard]] std::expected<void, QString> trustCommand(const AppEntry& app);
    // Rewrites the map even when the id was not in it.
    [[nodiscard]] std::expected<void, QString> forgetTrust(const QString& appID);

private:
    [[nodiscard]] std::expected<void, QString> storeTrusted(const QMap<QString, QString>& commands);

    Preferences m_preferences;
};
