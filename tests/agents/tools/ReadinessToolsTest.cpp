#include "ActionToolsFixture.h"
#include "LoopbackListener.h"

class ReadinessToolsTest : public ActionToolsFixture
{
protected:
    void SetUp() override
    {
        ActionToolsFixture::SetUp();
        ASSERT_TRUE(settings.setConfirmControl(false));
    }

    // An app that answers on its address's port a second after it starts.
    AppEntry addSlowListener(const QString& id, quint16 port)
    {
        writeLoopbackListener(folder(id));
        return addApp(id, QStringLiteral("exec python3 listen.py %1 1").arg(port),
                      QStringLiteral("http://localhost:%1/").arg(port));
    }
};

TEST_F(ReadinessToolsTest, AStartThatWaitsForReadyAnswersOnceTheAppListens)
{
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    addSlowListener(QStringLiteral("web"), port);
    makeActionService();

    const QJsonObject started =
        slowCall(QStringLiteral("start_app"), {{QStringLiteral("app"), QStringLiteral("web")},
                                               {QStringLiteral("wait_ready"), true},
                                               {QStringLiteral("timeout_seconds"), 30}});
    EXPECT_FALSE(isError(started)) << text(started).toStdString();
    EXPECT_TRUE(text(started).startsWith(QStringLiteral("web started and is ready after ")))
        << text(started).toStdString();
    EXPECT_TRUE(data(started).value(QStringLiteral("ready")).toBool());
    EXPECT_GE(data(started).value(QStringLiteral("secondsToReady")).toDouble(), 1.0);

    const QJsonObject app = data(call(QStringLiteral("get_app"), arguments(QStringLiteral("web"))));
    EXPECT_TRUE(app.value(QStringLiteral("ready")).toBool());
    EXPECT_GE(app.value(QStringLiteral("secondsToReady")).toDouble(), 1.0);
    const QJsonArray listed =
        data(call(QStringLiteral("list_apps"))).value(QStringLiteral("apps")).toArray();
    EXPECT_TRUE(listed.at(0).toObject().value(QStringLiteral("ready")).toBool());
}

TEST_F(ReadinessToolsTest, AStartNotReadyByTheTimeoutFailsWithTheReasonAndTheLastLines)
{
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    addApp(QStringLiteral("web"), QStringLiteral("echo booting; exec sleep 60"),
           QStringLiteral("http://localhost:%1/").arg(port));
    makeActionService();

    const QJsonObject started =
        slowCall(QStringLiteral("restart_app"), {{QStringLiteral("app"), QStringLiteral("web")},
                                                 {QStringLiteral("wait_ready"), true},
                                                 {QStringLiteral("timeout_seconds"), 1}});
    EXPECT_TRUE(isError(started));
    EXPECT_TRUE(text(started).startsWith(
        QStringLiteral("web is running but not ready: waiting for port %1 for ").arg(port)))
        << text(started).toStdString();
    EXPECT_TRUE(text(started).endsWith(QStringLiteral("Last lines of output:\nbooting")))
        << text(started).toStdString();
    EXPECT_FALSE(data(started).value(QStringLiteral("ready")).toBool());
    EXPECT_EQ(status(started), QStringLiteral("running"));
}

TEST_F(ReadinessToolsTest, WaitForAppsSaysWhereEachStandsAndFailsUnlessAllAreReady)
{
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    addSlowListener(QStringLiteral("web"), port);
    addApp(QStringLiteral("worker"), readySleeper);
    addApp(QStringLiteral("docs"), readySleeper);
    makeActionService();
    processes.start(store.apps().at(0));
    processes.start(store.apps().at(1));

    const QJsonObject waited = slowCall(
        QStringLiteral("wait_for_apps"),
        {{QStringLiteral("apps"), QJsonArray{QStringLiteral("web"), QStringLiteral("WORKER")}},
         {QStringLiteral("timeout_seconds"), 30}});
    EXPECT_FALSE(isError(waited)) << text(waited).toStdString();
    EXPECT_TRUE(data(waited).value(QStringLiteral("ready")).toBool());
    const QJsonArray apps = data(waited).value(QStringLiteral("apps")).toArray();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps.at(1).toObject().value(QStringLiteral("app")), QStringLiteral("worker"));

    // An app that is not running is settled at once, and not ready.
    const QJsonObject stopped = slowCall(QStringLiteral("wait_for_apps"),
                                         {{QStringLiteral("apps"), QStringLiteral("docs")}});
    EXPECT_TRUE(isError(stopped));
    EXPECT_EQ(text(stopped),
              QStringLiteral("Not every app is ready:\n- docs [docs]: stopped, not running"));

    const QJsonObject unknown =
        call(QStringLiteral("wait_for_apps"), {{QStringLiteral("apps"), QStringLiteral("nope")}});
    EXPECT_TRUE(isError(unknown));
    const QJsonObject none = call(QStringLiteral("wait_for_apps"), QJsonObject());
    EXPECT_TRUE(isError(none));
}
