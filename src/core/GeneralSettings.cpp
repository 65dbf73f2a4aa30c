#include "core/GeneralSettings.h"

namespace {

const QString appThemeKey = QStringLiteral("appTheme");
const QString showsMenuBarExtraKey = QStringLiteral("showsMenuBarExtra");
const QString notifiesUnexpectedExitsKey = QStringLiteral("notifiesUnexpectedExits");
const QString defaultBrowserBundleIDKey = QStringLiteral("defaultBrowserBundleID");

} // namespace

GeneralSettings::GeneralSettings(Preferences preferences)
    : m_preferences(std::move(preferences))
{}

GeneralSettings::Theme GeneralSettings::appTheme() const
{
    return themeFromName(m_preferences.stringValue(appThemeKey, QString()));
}

bool GeneralSettings::showsMenuBarExtra() const
{
    return m_preferences.boolValue(showsMenuBarExtraKey, true);
}

bool GeneralSettings::notifiesUnexpectedExits() const
{
    return m_preferences.boolValue(notifiesUnexpectedExitsKey, true);
}

QString GeneralSettings::defaultBrowserBundleID() const
{
    return m_preferences.stringValue(defaultBrowserBundleIDKey, QString());
}

std::expected<void, QString> GeneralSettings::setAppTheme(Theme theme)
{
    return m_preferences.setValue(appThemeKey, themeName(theme));
}

std::expected<void, QString> GeneralSettings::setShowsMenuBarExtra(bool value)
{
    return m_preferences.setValue(showsMenuBarExtraKey, value);
}

std::expected<void, QString> GeneralSettings::setNotifiesUnexpectedExits(bool value)
{
    return m_preferences.setValue(notifiesUnexpectedExitsKey, value);
}

std::expected<void, QString> GeneralSettings::setDefaultBrowserBundleID(const QString& id)
{
    return m_preferences.setValue(defaultBrowserBundleIDKey, id);
}

QString GeneralSettings::themeName(Theme theme)
{
    switch (theme) {
    case Theme::light:
        return QStringLiteral("light");
    case Theme::dark:
        return QStringLiteral("dark");
    case Theme::system:
        break;
    }
    return QStringLiteral("system");
}

GeneralSettings::Theme GeneralSettings::themeFromName(const QString& name)
{
    if (name == QLatin1String("light"))
        return Theme::light;
    if (name == QLatin1String("dark"))
        return Theme::dark;
    return Theme::system;
}
