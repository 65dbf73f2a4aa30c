#pragma once

#include <QString>

// The program's identity on the desktop, one name everywhere: its desktop entry
// (<id>.desktop), its autostart entry, the desktop-entry hint of its notifications and its
// well-known name on the session bus.
namespace ApplicationID {

inline QString value()
{
    return QStringLiteral("dev.orvane.Deploy");
}

} // namespace ApplicationID
