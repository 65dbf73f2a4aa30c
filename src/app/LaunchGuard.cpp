#include "app/LaunchGuard.h"

#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>
#include <utility>

namespace LaunchGuard {

std::expected<InstanceLock, int> claim(int& argc, char** argv)
{
    auto lock = InstanceLock::acquire();
    if (lock)
        return std::move(*lock);
    const InstanceLockError& error = lock.error();
    QTextStream(stderr) << "orvane-deploy: " << error.description() << '\n';
    if (error.kind() != InstanceLockError::Kind::heldByOther)
        return std::unexpected(1);

    // The bus needs an application object; this process ends right after.
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    if (SingleInstance().activateRunningCopy() != SingleInstance::Outcome::activatedOther)
        return std::unexpected(1);
    QTextStream(stderr) << "orvane-deploy: it was asked to show its window.\n";
    return std::unexpected(0);
}

} // namespace LaunchGuard
