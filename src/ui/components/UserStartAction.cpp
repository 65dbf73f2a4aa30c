#include "ui/components/UserStartAction.h"

#include "agents/MCPSettings.h"
#include "core/PortGuard.h"

#include <QtDebug>

namespace UserStartAction {

QCoro::Task<> start(PortGuard& guard, AppEntry entry)
{
    // The start is what the user asked for; a preferences file that cannot be written only
    // means that agents will still have to ask before starting this command.
    if (const auto trusted = MCPSettings().trustCommand(entry); !trusted)
        qWarning().noquote() << "The command of" << entry.name
                             << "was not recorded as approved:" << trusted.error();
    QCoro::Task<> starting = guard.startChecked(std::move(entry));
    co_await std::move(starting);
}

} // namespace UserStartAction
