// Runs a process manager with two apps and then waits to be killed, leaving the apps behind as
// orphans. Argument: a folder that receives, per app, the pid of a child of the app's shell.

#include "core/ProcessManager.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const RunningRegistry registry;
    ProcessManager manager(registry);
    const auto entry = [&](const QString& id, const QString& trap) {
        AppEntry app;
        app.id = id;
        app.name = id;
        app.folder = folder;
        app.command = trap + QStringLiteral("sleep 60 & echo $! > %1.child; wait").arg(id);
        return app;
    };
    manager.start(entry(QStringLiteral("one"), QStringLiteral("trap '' TERM; ")));
    manager.start(entry(QStringLiteral("two"), QString()));
    if (manager.activeCount() != 2 || registry.load().size() != 2)
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}
