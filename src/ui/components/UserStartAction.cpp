#include "ui/components/UserStartAction.h"

#include "agents/MCPSettings.h"
#include "core/PortGuard.h"
#include "env/EnvDiscovery.h"

#include <QtDebug>

namespace UserStartAction {

QCoro::Task<> start(PortGuard& guard, AppEntry entry, QPointer<QObject> window)
{
    // The start is what the user asked for; a preferences file that cannot be written only
    // means that agents will still have to ask before starting this command.
    if (const auto trusted = MCPSettings().trustCommand(entry); !trusted)
        qWarning().noquote() << "The command of" << entry.name
                             << "was not recorded as approved:" << trusted.error();
    // The address as the app's .env files make it now.
    const std::optional<quint16> port = appPort(entry);
    QCoro::Task<> starting = guard.startChecked(std::move(entry), port, std::move(window));
    co_await std::move(starting);
}

} // namespace UserStartAction
