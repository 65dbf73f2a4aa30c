#include "agents/MCPSettings.h"

#include <QJsonObject>

namespace {

const QString enabledKey = QStringLiteral("mcpEnabled");
const QString allowControlKey = QStringLiteral("mcpAllowControl");
const QString allowEditAppsKey = QStringLiteral("mcpAllowEditApps");
const QString allowEditEnvKey = QStringLiteral("mcpAllowEditEnv");
const QString allowSensitiveValuesKey = QStringLiteral("mcpAllowSensitiveValues");
const QString confirmControlKey = QStringLiteral("mcpConfirmControl");
const QString httpEnabledKey = QStringLiteral("mcpHTTPEnabled");
const QString httpPortKey = QStringLiteral("mcpHTTPPort");
const QString trustedCommandsKey = QStringLiteral("mcpTrustedCommands");

} // namespace

MCPSettings::MCPSettings(Preferences preferences)
    : m_preferences(std::move(preferences))
{}

bool MCPSettings::enabled() const
{
    return m_preferences.boolValue(enabledKey, false);
}
bool MCPSettings::allowControl() const
{
    return m_preferences.boolValue(allowControlKey, false);
}
bool MCPSettings::allowEditApps() const
{
    return m_preferences.boolValue(allowEditAppsKey, false);
}
bool MCPSettings::allowEditEnv() const
{
    return m_preferences.boolValue(allowEditEnvKey, false);
}
bool MCPSettings::allowSensitiveValues() const
{
    return m_preferences.boolValue(allowSensitiveValuesKey, false);
}
bool MCPSettings::confirmControl() const
{
    return m_preferences.boolValue(confirmControlKey, true);
}
bool MCPSettings::httpEnabled() const
{
    return m_preferences.boolValue(httpEnabledKey, false);
}

quint16 MCPSettings::httpPort() const
{
    const auto stored = m_preferences.intValue(httpPortKey);
    if (!stored || *stored < 1024 || *stored > 65535)
        return defaultHTTPPort;
    return static_cast<quint16>(*stored);
}

std::expected<void, QString> MCPSettings::setEnabled(bool value)
{
    return m_preferences.setValue(enabledKey, value);
}
std::expected<void, QString> MCPSettings::setAllowControl(bool value)
{
    return m_preferences.setValue(allowControlKey, value);
}
std::expected<void, QString> MCPSettings::setAllowEditApps(bool value)
{
    return m_preferences.setValue(allowEditAppsKey, value);
}
std::expected<void, QString> MCPSettings::setAllowEditEnv(bool value)
{
    return m_preferences.setValue(allowEditEnvKey, value);
}
std::expected<void, QString> MCPSettings::setAllowSensitiveValues(bool value)
{
    return m_preferences.setValue(allowSensitiveValuesKey, value);
}
std::expected<void, QString> MCPSettings::setConfirmControl(bool value)
{
    return m_preferences.setValue(confirmControlKey, value);
}
std::expected<void, QString> MCPSettings::setHTTPEnabled(bool value)
{
    return m_preferences.setValue(httpEnabledKey, value);
}
std::expected<void, QString> MCPSettings::setHTTPPort(quint16 port)
{
    return m_preferences.setValue(httpPortKey, port);
}

bool MCPSettings::isAllowed(MCPToolGroup group) const
{
    switch (group) {
    case MCPToolGroup::read:
        return true;
    case MCPToolGroup::control:
        return allowControl();
    case MCPToolGroup::editApps:
        return allowEditApps();
    case MCPToolGroup::editEnv:
        return allowEditEnv();
    }
    return false;
}

QMap<QString, QString> MCPSettings::trustedCommands() const
{
    const QJsonValue stored = m_preferences.value(trustedCommandsKey);
    if (!stored.isObject())
        return {};
    const QJsonObject object = stored.toObject();
    QMap<QString, QString> commands;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        commands.insert(it.key(), it.value().toString());
    }
    return commands;
}

bool MCPSettings::isTrusted(const AppEntry& app) const
{
    const QMap<QString, QString> commands = trustedCommands();
    const auto found = commands.constFind(app.id);
    return found != commands.constEnd() && *found == app.command;
}

std::expected<void, QString> MCPSettings::trustCommand(const AppEntry& app)
{
    QMap<QString, QString> commands = trustedCommands();
    commands.insert(app.id, app.command);
    return storeTrusted(commands);
}

std::expected<void, QString> MCPSettings::forgetTrust(const QString& appID)
{
    QMap<QString, QString> commands = trustedCommands();
    commands.remove(appID);
    return storeTrusted(commands);
}

std::expected<void, QString> MCPSettings::storeTrusted(const QMap<QString, QString>& commands)
{
    QJsonObject object;
    for (auto it = commands.begin(); it != commands.end(); ++it)
        object.insert(it.key(), it.value());
    return m_preferences.setValue(trustedCommandsKey, object);
}
