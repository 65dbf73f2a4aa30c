#pragma once

#include "core/Preferences.h"

#include <QString>
#include <expected>

// The general user settings, read from the preferences at every call. Setters rewrite the
// preferences file; their error is the system's reason.
class GeneralSettings
{
public:
    // Stored as "system", "light" or "dark"; anything else reads as System.
    enum class Theme
    {
        system,
        light,
        dark
    };

    explicit GeneralSettings(Preferences preferences = Preferences());

    [[nodiscard]] Theme appTheme() const;
    [[nodiscard]] bool showsMenuBarExtra() const;
    [[nodiscard]] bool notifiesUnexpectedExits() const;
    // "" means the desktop's default browser.
    [[nodiscard]] QString defaultBrowserBundleID() const;

    [[nodiscard]] std::expected<void, QString> setAppTheme(Theme theme);
    [[nodiscard]] std::expected<void, QString> setShowsMenuBarExtra(bool value);
    [[nodiscard]] std::expected<void, QString> setNotifiesUnexpectedExits(bool value);
    [[nodiscard]] std::expected<void, QString> setDefaultBrowserBundleID(const QString& id);

    [[nodiscard]] static QString themeName(Theme theme);
    [[nodiscard]] static Theme themeFromName(const QString& name);

private:
    Preferences m_preferences;
};
