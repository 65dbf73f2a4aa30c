#pragma once

#include "core/GeneralSettings.h"

#include <QDBusConnection>
#include <QObject>

#include <QCoro/QCoroTask>

#include <expected>

class PortalColorScheme;

// The appearance of the windows: the stored setting (system, light or dark) applied as a light
// or dark palette on the Fusion style, "system" following the desktop's preference and its
// changes while the program runs. Main thread only; one per application.
class AppTheme : public QObject
{
    Q_OBJECT

public:
    explicit AppTheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                      QObject* parent = nullptr);

    // The Fusion style, which draws the same on every desktop and takes our palettes whole.
    static void useFusionStyle();

    // Applies the stored setting, then asks the desktop for its preference (a bounded wait) and
    // applies what it says when the setting is "system".
    QCoro::Task<> start();

    [[nodiscard]] GeneralSettings::Theme theme() const { return m_theme; }
    // Stores the setting and applies it at once; the error is the system's reason, and the
    // appearance then stays as it was.
    [[nodiscard]] std::expected<void, QString> setTheme(GeneralSettings::Theme theme);
    // Reads the stored setting again and applies it.
    void reload();

    // The appearance in effect.
    [[nodiscard]] bool isDark() const { return m_dark; }

Q_SIGNALS:
    void appearanceChanged(bool dark);

private:
    void apply();

    PortalColorScheme* m_portal;
    GeneralSettings::Theme m_theme = GeneralSettings::Theme::system;
    bool m_dark = false;
    bool m_applied = false;
};
