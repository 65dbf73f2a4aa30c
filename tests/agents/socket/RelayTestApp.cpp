// Stands in for the application when a relay starts it: listens on the agent socket with the real
// server, echoes every message, and ends when its first connection ends (or after a minute, so
// that a failed test leaves nothing behind).
#include "agents/socket/ApplicationLauncher.h"
#include "agents/socket/MCPSocketServer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>
#include <memory>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<SocketTransport>> transports;
    MCPSocketServer server([&](std::unique_ptr<SocketTransport> transport) {
        SocketTransport* raw = transport.get();
        QObject::connect(raw, &SocketTransport::messageReceived, raw,
                         [raw](const QByteArray& message) { raw->send(message); });
        QObject::connect(raw, &SocketTransport::closed, &app, &QCoreApplication::quit);
        transports.push_back(std::move(transport));
    });
    const auto started = server.start();
    if (!started || *started != MCPSocketServer::StartOutcome::listening)
        return 1;
    // Started by the bus: the bus waits for the name before it answers the activation.
    const QString starter = qEnvironmentVariable("DBUS_STARTER_ADDRESS");
    if (!starter.isEmpty()) {
        QDBusConnection bus = QDBusConnection::connectToBus(starter, QStringLiteral("starter"));
        if (!bus.registerService(QString::fromLatin1(ApplicationLauncher::busName)))
            return 1;
    }
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
