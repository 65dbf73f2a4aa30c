#include "TestEnvironment.h"
#include "agents/http/HTTPToken.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <gtest/gtest.h>

// Runs on a private bus where the test starts a real Secret Service of its own: gnome-keyring's
// daemon in the foreground, with its keyrings in the test's home. "--unlock" reads a password on
// standard input and creates and unlocks the login keyring with it, so no prompt (which would need
// a display) is ever asked for. An empty password is not taken, hence the fixed one.
//
// One daemon serves the whole suite: the Secret Service client library keeps its connection to
// the service it first met, so a daemon restarted within the process would not be reached.
class HTTPTokenKeyringTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_env =
            new TestEnvironment; // first, so that the daemon keeps its keyrings in the test's home
        s_daemon = new QProcess;
        s_daemon->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        s_daemon->start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        if (!s_daemon->waitForStarted(10000))
            return;
        s_daemon->write("orvane-test");
        s_daemon->closeWriteChannel();
        waitUntil([] { return serviceAnswers(); }, 20000);
    }

    static void TearDownTestSuite()
    {
        if (s_daemon->state() != QProcess::NotRunning) {
            s_daemon->terminate(); // SIGTERM to the daemon's own pid
            if (!s_daemon->waitForFinished(10000)) {
                s_daemon->kill();
                s_daemon->waitForFinished(10000);
            }
        }
        delete s_daemon;
        delete s_env;
    }

    void SetUp() override
    {
        ASSERT_TRUE(serviceAnswers()) << "gnome-keyring-daemon did not come up on the test bus";
    }

    static bool serviceAnswers()
    {
        return QDBusConnection::sessionBus()
            .interface()
            ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
            .value();
    }

    static inline TestEnvironment* s_env = nullptr;
    static inline QProcess* s_daemon = nullptr;
};

TEST_F(HTTPTokenKeyringTest, TokenIsKeptInTheSecretServiceAndNowhereElse)
{
    HTTPToken keeper;
    const QString token = QCoro::waitFor(keeper.currentToken());
    EXPECT_EQ(keeper.storage(), HTTPToken::Storage::secretService);
    EXPECT_FALSE(QFileInfo::exists(keeper.runtimeFilePath()));

    // Another instance without any fallback can only have found it in the Secret Service.
    HTTPToken other([] { return QString(); });
    EXPECT_EQ(QCoro::waitFor(other.storedToken()), token);
    EXPECT_EQ(other.storage(), HTTPToken::Storage::secretService);
}

TEST_F(HTTPTokenKeyringTest, NewTokenReplacesTheItemAndAStaleRuntimeCopy)
{
    HTTPToken keeper;
    writeFile(keeper.runtimeFilePath(),
              "0000000000000000000000000000000000000000000000000000000000000000");
    const QString first = QCoro::waitFor(keeper.newToken());
    EXPECT_FALSE(QFileInfo::exists(keeper.runtimeFilePath()));
    const QString second = QCoro::waitFor(keeper.newToken());
    EXPECT_NE(first, second);
    HTTPToken other([] { return QString(); });
    EXPECT_EQ(QCoro::waitFor(other.storedToken()), second);
}
