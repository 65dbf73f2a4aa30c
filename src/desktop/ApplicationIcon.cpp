#include "desktop/ApplicationIcon.h"

#include "core/ApplicationID.h"

namespace {

QIcon fromThemeOrBuiltIn(const QString& name)
{
    return QIcon::fromTheme(name,
                            QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg")));
}

} // namespace

namespace ApplicationIcon {

QIcon icon()
{
    return fromThemeOrBuiltIn(iconName());
}

QIcon trayIcon(TrayState state)
{
    return fromThemeOrBuiltIn(trayIconName(state));
}

QString iconName()
{
    return ApplicationID::value();
}

QString trayIconName(TrayState state)
{
    return ApplicationID::value()
           + (state == TrayState::active ? QStringLiteral("-active-symbolic")
                                         : QStringLiteral("-symbolic"));
}

} // namespace ApplicationIcon
