#pragma once

#include "TestEnvironment.h"

#include <QString>
#include <QTcpServer>

// Run as "python3 listen.py PORT [DELAY]": prints "booting", waits DELAY seconds (none by
// default), listens on 127.0.0.1 at PORT, prints "ready" and accepts connections until killed.
inline constexpr char loopbackListenerScript[] = R"(import socket, sys, time
print("booting", flush=True)
time.sleep(float(sys.argv[2]) if len(sys.argv) > 2 else 0)
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
print("ready", flush=True)
while True:
    s.accept()[0].close()
)";

// Puts the script into the folder as listen.py.
inline void writeLoopbackListener(const QString& folder)
{
    writeFile(folder + QStringLiteral("/listen.py"), loopbackListenerScript);
}

// A loopback port that was free a moment ago; 0 when none could be had.
inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}
