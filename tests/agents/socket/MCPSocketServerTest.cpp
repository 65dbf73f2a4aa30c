#include "agents/socket/MCPSocketServer.h"

#include "SocketTestClient.h"
#include "TestEnvironment.h"
#include "agents/socket/UnixSocket.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A socket file that nobody listens on, as a crashed run leaves it.
void leaveStaleSocket(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const UniqueFD socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = UnixSocket::address(QFile::encodeName(path));
    ASSERT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
              0);
}

} // namespace

TEST(MCPSocketServer, ServesConnectionsInAPrivateSocket)
{
    TestEnvironment env;
    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    EXPECT_FALSE(server.isListening());
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    const QString path = Paths::socketPath();
    EXPECT_EQ(server.socketPath(), path);
    EXPECT_TRUE(QFileInfo(path).exists());
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700);

    EXPECT_EQ(echoThrough(path, "{\"id\":1}"), QByteArray("{\"id\":1}"));
    EXPECT_EQ(echoThrough(path, "{\"id\":2}"), QByteArray("{\"id\":2}"));
    EXPECT_EQ(sessions.count(), 2U);
}

TEST(MCPSocketServer, StaleSocketIsReplaced)
{
    TestEnvironment env;
    const QString path = Paths::socketPath();
    leaveStaleSocket(path);
    const quint64 stale = inodeOf(path);
    ASSERT_NE(stale, 0U);
    // A second name keeps the old inode taken, so a replaced file cannot get its number again.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(path + QStringLiteral(".old")).constData()),
              0);
    EXPECT_FALSE(UnixSocket::connectTo(QFile::encodeName(path), UnixSocket::Blocking::yes));

    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    EXPECT_NE(inodeOf(path), stale);
    EXPECT_EQ(echoThrough(path, "{}"), QByteArray("{}"));
}

TEST(MCPSocketServer, SecondInstanceLeavesTheFirstServingUntilItStops)
{
    TestEnvironment env;
    const QString path = Paths::socketPath();
    EchoSessions first;
    auto running = std::make_unique<MCPSocketServer>(first.factory());
    ASSERT_EQ(running->start(), MCPSocketServer::StartOutcome::listening);
    const quint64 served = inodeOf(path);

    EchoSessions second;
    {
        MCPSocketServer another(second.factory());
        EXPECT_EQ(another.start(), MCPSocketServer::StartOutcome::anotherInstance);
        EXPECT_FALSE(another.isListening());
        EXPECT_EQ(inodeOf(path), served);
        EXPECT_EQ(echoThrough(path, "{\"to\":\"first\"}"), QByteArray("{\"to\":\"first\"}"));
    }
    // The one that did not listen removed nothing when it went away.
    EXPECT_EQ(inodeOf(path), served);
    EXPECT_EQ(echoThrough(path, "{}"), QByteArray("{}"));
    // The second instance's probe was a connection of its own.
    EXPECT_EQ(first.count(), 3U);
    EXPECT_EQ(second.count(), 0U);

    running->stop();
    EXPECT_FALSE(running->isListening());
    EXPECT_FALSE(QFileInfo::exists(path));
    running.reset();

    MCPSocketServer next(second.factory());
    EXPECT_EQ(next.start(), MCPSocketServer::StartOutcome::listening);
    EXPECT_EQ(echoThrough(path, "{}"), QByteArray("{}"));
    EXPECT_EQ(second.count(), 1U);
}

TEST(MCPSocketServer, StopEndsAcceptingAndLeaksNothing)
{
    TestEnvironment env;
    const QString path = Paths::socketPath();
    const int before = openDescriptorCount();
    {
        EchoSessions sessions;
        MCPSocketServer server(sessions.factory());
        ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
        ASSERT_EQ(echoThrough(path, "{}"), QByteArray("{}"));
        server.stop();
        server.stop();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(UnixSocket::connectTo(QFile::encodeName(path), UnixSocket::Blocking::yes));
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST(MCPSocketServer, StartingTwiceKeepsOneListener)
{
    TestEnvironment env;
    EchoSessions sessions;
    MCPSocketServer server(sessions.factory());
    ASSERT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    const quint64 inode = inodeOf(Paths::socketPath());
    EXPECT_EQ(server.start(), MCPSocketServer::StartOutcome::listening);
    EXPECT_EQ(inodeOf(Paths::socketPath()), inode);
}
