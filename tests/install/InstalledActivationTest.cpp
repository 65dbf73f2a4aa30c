#include "InstalledTree.h"
#include "RelayProcess.h"
#include "TestEnvironment.h"

#include "core/Paths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace InstalledTree;

namespace {

// Where a relay with a stripped environment looks for the session bus and the socket. The test
// runs in a mount namespace of its own whose /run/user is empty (with-private-run-user.sh), so
// it owns this folder without touching the machine's.
QString userRuntime()
{
    return QStringLiteral("/run/user/%1").arg(::getuid());
}

QString busAddress()
{
    return QStringLiteral("unix:path=") + userRuntime() + QStringLiteral("/bus");
}

// A session bus that knows only the installed tree's services, started with the environment a
// desktop session gives its programs (the programs it starts get the same).
class InstalledSessionBus
{
public:
    explicit InstalledSessionBus(const TestEnvironment& environment)
    {
        const QString config = environment.root() + QStringLiteral("/session.conf");
        writeFile(config,
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                  "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>"
                      + busAddress().toHtmlEscaped().toUtf8() + "</listen><servicedir>"
                      + path(QStringLiteral("share/dbus-1/services")).toHtmlEscaped().toUtf8()
                      + "</servicedir><policy context=\"default\"><allow send_destination=\"*\" "
                        "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                        "</policy></busconfig>\n");
        QProcessEnvironment session;
        for (const char* name : {"HOME", "PATH", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            session.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        session.insert(QStringLiteral("XDG_RUNTIME_DIR"), userRuntime());
        session.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress());
        session.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_daemon.setProcessEnvironment(session);
        m_daemon.setProcessChannelMode(QProcess::ForwardedChannels);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile")});
    }
    ~InstalledSessionBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    InstalledSessionBus(const InstalledSessionBus&) = delete;
    InstalledSessionBus& operator=(const InstalledSessionBus&) = delete;

    [[nodiscard]] bool isListening()
    {
        return m_daemon.waitForStarted(10000)
               && waitUntil([] { return QFileInfo::exists(userRuntime() + "/bus"); }, 10000);
    }

private:
    QProcess m_daemon;
};

QJsonObject nextMessage(RelayProcess& relay, qsizetype& consumed)
{
    if (!waitUntil([&] { return relay.output().indexOf('\n', consumed) >= 0; }, 60000))
        return {};
    const qsizetype end = relay.output().indexOf('\n', consumed);
    const QByteArray line = relay.output().mid(consumed, end - consumed);
    consumed = end + 1;
    return QJsonDocument::fromJson(line).object();
}

} // namespace

TEST(InstalledActivation, RelayWithTheEnvironmentOfAnAgentClientStartsTheInstalledProgram)
{
    ASSERT_EQ(qgetenv("ORVANE_PRIVATE_RUN_USER"), "1")
        << "run through ctest, inside with-private-run-user.sh";
    ASSERT_TRUE(QFileInfo(userRuntime()).isDir());
    ASSERT_TRUE(runningPrograms().isEmpty()) << "an installed program from an earlier run";

    TestEnvironment environment;
    writeFile(Paths::preferencesFile(), "{\"mcpEnabled\": true}\n");
    InstalledSessionBus bus(environment);
    ASSERT_TRUE(bus.isListening());
    // Whatever happens below, the program the bus started is stopped, by its pid.
    struct StopPrograms
    {
        ~StopPrograms() { EXPECT_TRUE(stopRunningPrograms()) << "had to be killed"; }
    } stopPrograms;

    // HOME, LOGNAME, PATH, SHELL, TERM and USER: no bus address and no runtime folder.
    RelayProcess relayProcess(relay(), {}, strippedEnvironment(), environment.root());
    relayProcess.write("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{"
                       "\"protocolVersion\":\"2025-06-18\",\"capabilities\":{},"
                       "\"clientInfo\":{\"name\":\"install-test\",\"version\":\"1.0\"}}}\n");
    qsizetype consumed = 0;
    const QJsonObject initialized = nextMessage(relayProcess, consumed);
    ASSERT_EQ(initialized[u"id"].toInt(), 1) << relayProcess.errors().toStdString();
    EXPECT_EQ(initialized[u"result"][u"serverInfo"][u"name"].toString(), u"orvane-deploy");
    EXPECT_FALSE(initialized[u"result"][u"protocolVersion"].toString().isEmpty());

    relayProcess.write("{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                       "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
    const QJsonObject pong = nextMessage(relayProcess, consumed);
    EXPECT_EQ(pong[u"id"].toInt(), 2);
    EXPECT_TRUE(pong[u"result"].isObject());

    // The program answering is the one the bus started from the installed service file, and
    // the only one: the relay did not fall back to starting one itself.
    QDBusConnection connection =
        QDBusConnection::connectToBus(busAddress(), QStringLiteral("installed"));
    const QDBusReply<uint> owner =
        connection.interface()->servicePid(QStringLiteral("dev.orvane.Deploy"));
    ASSERT_TRUE(owner.isValid()) << owner.error().message().toStdString();
    const int pid = static_cast<int>(owner.value());
    EXPECT_EQ(runningPrograms(), QList<int>{pid});
    EXPECT_EQ(procList(pid, "cmdline"),
              (QList<QByteArray>{QFile::encodeName(program()), "--background"}));
    EXPECT_TRUE(procList(pid, "environ").contains("DBUS_STARTER_BUS_TYPE=session"));
    QDBusConnection::disconnectFromBus(QStringLiteral("installed"));

    relayProcess.closeInput();
    ASSERT_TRUE(relayProcess.waitForExit(30000));
    EXPECT_EQ(relayProcess.exitCode(), 0);
    EXPECT_EQ(relayProcess.errors(), QByteArray());
}
