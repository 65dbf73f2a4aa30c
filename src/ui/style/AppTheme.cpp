/*
 * Turns the stored theme setting into the application palette. The constructor ties the portal's
 * preference changes to apply(). start(), setTheme() and reload() each set m_theme and then call
 * apply(). apply() resolves "system" through the portal, and it only sets the palette and emits
 * appearanceChanged when the light or dark result differs from the one last applied.
 */
#include "ui/style/AppTheme.h"

#include "ui/style/FusionStyle.h"
#include "ui/style/PortalColorScheme.h"
#include "ui/style/WindowPalettes.h"

#include <QApplication>
#include <QPointer>

AppTheme::AppTheme(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_portal(new PortalColorScheme(bus, this))
{
    connect(m_portal, &PortalColorScheme::prefersDarkChanged, this, &AppTheme::apply);
}

void AppTheme::useFusionStyle()
{
    // The application takes ownership.
    QApplication::setStyle(new FusionStyle);
}

QCoro::Task<> AppTheme::start()
{
    m_theme = GeneralSettings().appTheme();
    apply();
    // The object can be destroyed while the portal read is awaited, so the second apply runs only
    // if it still exists.
    const QPointer<AppTheme> self(this);
    QCoro::Task<> reading = m_portal->read();
    co_await std::move(reading);
    if (self)
        apply();
}

std::expected<void, QString> AppTheme::setTheme(GeneralSettings::Theme theme)
{
    if (const auto stored = GeneralSettings().setAppTheme(theme); !stored)
        return stored;
    m_theme = theme;
    apply();
    return {};
}

void AppTheme::reload()
{
    m_theme = GeneralSettings().appTheme();
    apply();
}

void AppTheme::apply()
{
    bool dark = false;
    switch (m_theme) {
    case GeneralSettings::Theme::system:
        dark = m_portal->prefersDark();
        break;
    case GeneralSettings::Theme::light:
        dark = false;
        break;
    case GeneralSettings::Theme::dark:
        dark = true;
        break;
    }
    // m_applied forces the first call through even when the result is light, which matches
    // m_dark's initial false.
    if (m_applied && dark == m_dark)
        return;
    m_applied = true;
    m_dark = dark;
    QApplication::setPalette(WindowPalettes::forAppearance(dark));
    Q_EMIT appearanceChanged(dark);
}
