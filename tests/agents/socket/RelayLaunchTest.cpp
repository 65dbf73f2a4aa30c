#include "RelayProcess.h"
#include "TestEnvironment.h"
#include "core/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QByteArray unreachable = "Orvane Deploy non risponde: aprila e riprova.";

// A relay copied into a folder of its own, beside a stand-in for the application that records
// how it was started.
class RelayLaunch : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QFile::copy(builtProgram(), relay()));
    }

    [[nodiscard]] QString relay() const { return m_folder + QStringLiteral("/orvane-mcp"); }
    [[nodiscard]] QString runtime() const { return m_env.root() + QStringLiteral("/runtime"); }

    // The stand-in records its arguments and how it was started, then does what follows.
    void writeFakeApplication(const QByteArray& then)
    {
        const QString path = m_folder + QStringLiteral("/orvane-deploy");
        writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$* ${DBUS_STARTER_BUS_TYPE:-direct}\" >> '"
                            + QFile::encodeName(m_folder) + "/launches'\n" + then);
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner
                                                    | QFileDevice::ExeOther));
    }

    [[nodiscard]] QList<QByteArray> launches() const
    {
        QList<QByteArray> lines = readFile(m_folder + QStringLiteral("/launches")).split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

    // A bus on which nothing can start the application, so that the relay starts it itself.
    [[nodiscard]] QStringList environment(const QStringList& extras = {}) const
    {
        const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS",
                                                 QStringLiteral("unix:path=") + m_env.root()
                                                     + QStringLiteral("/no-bus"));
        return QStringList{QStringLiteral("XDG_RUNTIME_DIR=") + runtime(),
                           QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus}
               + extras;
    }

    TestEnvironment m_env;
    QString m_folder = m_env.root() + QStringLiteral("/bin");
};

struct StartCase
{
    const char* name;
    QStringList environment;
    QByteArray expectedLaunch;
};

class RelayStartsTheApplication : public RelayLaunch, public testing::WithParamInterface<StartCase>
{
};

} // namespace

TEST_F(RelayLaunch, AnswersTheFirstRequestWhenNothingListens)
{
    writeFakeApplication({});
    struct Case
    {
        QByteArray firstLine;
        QByteArray expectedOutput;
    };
    const QList<Case> cases = {
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{}}\n",
         "{\"jsonrpc\":\"2.0\",\"id\":1,\"error\":{\"code\":-32000,\"message\":\"" + unreachable
             + "\"}}\n"},
        {"{\"jsonrpc\":\"2.0\",\"id\":\"a-7\",\"method\":\"initialize\"}\r\n{\"id\":2}\n",
         "{\"jsonrpc\":\"2.0\",\"id\":\"a-7\",\"error\":{\"code\":-32000,\"message\":\""
             + unreachable + "\"}}\n"},
        {"this is not JSON\n", {}},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n", {}},
        {"[1,2]\n", {}},
    };
    // All at once: each one waits out the whole retry window.
    std::vector<std::unique_ptr<RelayProcess>> relays;
    for (const Case& testCase : cases) {
        relays.push_back(std::make_unique<RelayProcess>(
            relay(), QStringList{}, strippedEnvironment(environment()), m_env.root()));
        relays.back()->write(testCase.firstLine);
    }
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].firstLine.toStdString());
        ASSERT_TRUE(relays[i]->waitForExit(90000));
        EXPECT_EQ(relays[i]->exitCode(), 1);
        EXPECT_EQ(relays[i]->output(), cases[i].expectedOutput);
        EXPECT_EQ(relays[i]->errors(), unreachable + '\n');
    }
    EXPECT_EQ(launches(), QList<QByteArray>(cases.size(), "--headless direct"));
}

// A copy that holds the data folder's lock but does not answer may be starting, or stuck: either
// way a second copy would only be turned away.
TEST_F(RelayLaunch, StartsNothingWhileACopyHoldsTheDataFolder)
{
    writeFakeApplication({});
    const auto running = InstanceLock::acquire();
    ASSERT_TRUE(running);
    RelayProcess relayProcess(relay(), {}, strippedEnvironment(environment()), m_env.root());
    relayProcess.write("{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"initialize\"}\n");
    ASSERT_TRUE(relayProcess.waitForExit(90000));
    EXPECT_EQ(relayProcess.exitCode(), 1);
    EXPECT_EQ(relayProcess.output(), "{\"jsonrpc\":\"2.0\",\"id\":4,\"error\":{\"code\":-32000,"
                                     "\"message\":\""
                                         + unreachable + "\"}}\n");
    EXPECT_EQ(relayProcess.errors(), unreachable + '\n');
    EXPECT_EQ(launches(), QList<QByteArray>());
}

TEST_P(RelayStartsTheApplication, ConnectsOnceItListens)
{
    writeFakeApplication("exec '" + QFile::encodeName(QStringLiteral(RELAY_TEST_APP)) + "'\n");
    RelayProcess relayProcess(relay(), {}, strippedEnvironment(environment(GetParam().environment)),
                              m_env.root());
    const QByteArray request = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\"}\n";
    relayProcess.write(request);
    ASSERT_TRUE(relayProcess.waitForOutput(request.size(), 30000))
        << relayProcess.errors().toStdString();
    relayProcess.closeInput();
    ASSERT_TRUE(relayProcess.waitForExit(30000));
    EXPECT_EQ(relayProcess.exitCode(), 0);
    EXPECT_EQ(relayProcess.output(), request);
    EXPECT_EQ(launches(), QList<QByteArray>{GetParam().expectedLaunch});
}

INSTANTIATE_TEST_SUITE_P(
    Displays, RelayStartsTheApplication,
    testing::Values(
        StartCase{"NoDisplay", {}, "--headless direct"},
        StartCase{"X11", {QStringLiteral("DISPLAY=:99")}, "--background direct"},
        StartCase{"Wayland", {QStringLiteral("WAYLAND_DISPLAY=wayland-9")}, "--background direct"}),
    [](const testing::TestParamInfo<StartCase>& param) { return std::string(param.param.name); });

TEST_F(RelayLaunch, AsksTheSessionBusToStartTheApplicationFirst)
{
    writeFakeApplication("exec '" + QFile::encodeName(QStringLiteral(RELAY_TEST_APP)) + "'\n");
    const QString root = m_env.root();
    writeFile(root + QStringLiteral("/services/dev.orvane.Deploy.service"),
              "[D-BUS Service]\nName=dev.orvane.Deploy\nExec=" + QFile::encodeName(m_folder)
                  + "/orvane-deploy --background\n");
    writeFile(root + QStringLiteral("/bus.conf"),
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>unix:path="
                  + QFile::encodeName(root)
                  + "/bus</listen>"
                    "<servicedir>"
                  + QFile::encodeName(root)
                  + "/services</servicedir>"
                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--config-file=") + root + QStringLiteral("/bus.conf"),
               QStringLiteral("--nofork"), QStringLiteral("--nopidfile")});
    if (!bus.waitForStarted(10000))
        GTEST_SKIP() << "no dbus-daemon here";
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(root + QStringLiteral("/bus")); }, 10000));

    RelayProcess relayProcess(
        relay(), {},
        strippedEnvironment({QStringLiteral("XDG_RUNTIME_DIR=") + runtime(),
                             QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + root
                                 + QStringLiteral("/bus")}),
        root);
    const QByteArray request = "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"initialize\"}\n";
    relayProcess.write(request);
    ASSERT_TRUE(relayProcess.waitForOutput(request.size(), 30000))
        << relayProcess.errors().toStdString();
    relayProcess.closeInput();
    ASSERT_TRUE(relayProcess.waitForExit(30000));
    EXPECT_EQ(relayProcess.output(), request);
    // Started once, by the bus, with the command line of the service file.
    EXPECT_EQ(launches(), QList<QByteArray>{"--background session"});
    bus.terminate();
    bus.waitForFinished(10000);
}
