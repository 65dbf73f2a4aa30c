#include "agents/http/HTTPToken.h"
#include "app/SingleInstance.h"

#include "HTTPTestClient.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

// The copy that holds the program's name answers GetHTTPToken; `--http-token` asks it through
// SingleInstance::askRunningCopyForHTTPToken. Runs on a private bus of its own.

namespace {

constexpr int deadlineMs = 20000;

// A second connection to the session bus, as another process would have: a call on it is routed
// through the bus daemon like anyone else's.
std::expected<std::optional<QString>, QString> askAsAnotherConnection()
{
    return runOffMainThread([] {
        const QString name = QStringLiteral("asker");
        auto asked = SingleInstance::askRunningCopyForHTTPToken(QDBusConnection::connectToBus(
            QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), name));
        QDBusConnection::disconnectFromBus(name);
        return asked;
    });
}

TEST(SingleInstanceToken, WithoutARunningCopyThereIsNothingToAsk)
{
    const auto asked = askAsAnotherConnection();
    ASSERT_TRUE(asked.has_value()) << asked.error().toStdString();
    EXPECT_EQ(*asked, std::nullopt);
}

TEST(SingleInstanceToken, TheRunningCopyGivesTheTokenItChecksAgainst)
{
    TestEnvironment environment;
    SingleInstance instance;
    ASSERT_EQ(instance.claim(), SingleInstance::Outcome::primary);
    HTTPToken keeper;
    instance.setHTTPToken(&keeper);

    const auto asked = askAsAnotherConnection();
    ASSERT_TRUE(asked.has_value()) << asked.error().toStdString();
    ASSERT_TRUE(asked->has_value());
    EXPECT_EQ(**asked, QCoro::waitFor(keeper.activeToken()));
}

TEST(SingleInstanceToken, ARunningCopyWithoutATokenSaysSo)
{
    SingleInstance instance;
    ASSERT_EQ(instance.claim(), SingleInstance::Outcome::primary);
    const auto asked = askAsAnotherConnection();
    ASSERT_FALSE(asked.has_value());
    EXPECT_TRUE(asked.error().contains(QStringLiteral("has no HTTP token")))
        << asked.error().toStdString();
}

// A bus of the test's own that admits every user, as a misconfigured or shared bus might: the
// copy itself must still keep the token from other users.
class OpenBus
{
public:
    explicit OpenBus(const QString& folder)
    {
        const QString config = folder + QStringLiteral("/open-bus.conf");
        writeFile(config, QByteArrayLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)"));
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(deadlineMs)
            && waitUntil([this] { return m_daemon.canReadLine(); }, deadlineMs))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~OpenBus()
    {
        m_daemon.terminate(); // SIGTERM to the daemon's own pid
        m_daemon.waitForFinished(deadlineMs);
    }
    OpenBus(const OpenBus&) = delete;
    OpenBus& operator=(const OpenBus&) = delete;

    [[nodiscard]] const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// Calls GetHTTPToken with the bus's own command-line client, as `user` (none: as this process's
// user). Returns its exit code and what it printed.
std::pair<int, QString> callGetHTTPToken(const QString& address, const passwd* user)
{
    QProcess client;
    if (user) {
        const uid_t uid = user->pw_uid;
        const gid_t gid = user->pw_gid;
        client.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(127);
        });
    }
    client.setWorkingDirectory(QDir::rootPath());
    client.start(QStringLiteral("dbus-send"),
                 {QStringLiteral("--bus=") + address, QStringLiteral("--print-reply"),
                  QStringLiteral("--dest=dev.orvane.Deploy"), QStringLiteral("/dev/orvane/Deploy"),
                  QStringLiteral("dev.orvane.Deploy.Application.GetHTTPToken")});
    // The copy answers from this thread's event loop.
    waitUntil([&] { return client.state() == QProcess::NotRunning; }, deadlineMs);
    return {client.exitCode(),
            QString::fromUtf8(client.readAllStandardOutput() + client.readAllStandardError())};
}

TEST(SingleInstanceToken, AnotherUserIsRefusedEvenWhereTheBusLetsItCall)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    TestEnvironment environment;
    OpenBus bus(environment.root());
    ASSERT_FALSE(bus.address().isEmpty());
    const QString name = QStringLiteral("open-bus");
    {
        SingleInstance instance(QDBusConnection::connectToBus(bus.address(), name));
        ASSERT_EQ(instance.claim(), SingleInstance::Outcome::primary);
        HTTPToken keeper;
        instance.setHTTPToken(&keeper);
        const QString token = QCoro::waitFor(keeper.activeToken());

        const auto [refusedCode, refused] = callGetHTTPToken(bus.address(), nobody);
        EXPECT_NE(refusedCode, 0);
        EXPECT_TRUE(refused.contains(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")))
            << refused.toStdString();
        EXPECT_FALSE(refused.contains(token));

        const auto [givenCode, given] = callGetHTTPToken(bus.address(), nullptr);
        EXPECT_EQ(givenCode, 0) << given.toStdString();
        EXPECT_TRUE(given.contains(token)) << given.toStdString();
    }
    QDBusConnection::disconnectFromBus(name);
}

} // namespace
