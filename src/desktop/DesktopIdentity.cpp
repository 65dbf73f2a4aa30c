#include "desktop/DesktopIdentity.h"

#include "core/ApplicationID.h"
#include "desktop/ApplicationIcon.h"

#include <QGuiApplication>

namespace DesktopIdentity {

void apply()
{
    QCoreApplication::setApplicationName(ApplicationID::value());
    QGuiApplication::setDesktopFileName(ApplicationID::value());
    QGuiApplication::setWindowIcon(ApplicationIcon::icon());
}

} // namespace DesktopIdentity
