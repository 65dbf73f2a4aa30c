/*
 * Tests the read-only app tools list_apps and get_app, plus the lookup and status-text helpers
 * behind them, using a registry set up for each test. Each expected answer pairs a human-readable
 * text with a structured data object. Several tests check which keys are left out when a value
 * cannot be worked out. The get_app tests also cover the port owner search. A search function
 * passed to makeService counts calls or adds a delay, which lets one test drop the service while a
 * search is still pending.
 */
#include "../MCPServiceFixture.h"
#include "PostedEvents.h"
#include "agents/tools/MCPAppReports.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <qcoro/qcorotimer.h>

namespace {

// Builds the single "app" argument that get_app and the other app tools take.
QJsonObject appArgument(const QString& value)
{
    return {{QStringLiteral("app"), value}};
}

} // namespace

class AppReadToolsTest : public MCPServiceFixture
{
};

TEST_F(AppReadToolsTest, ListAppsDescribesEveryAppInRegistryOrder)
{
    const QString webFolder = folder(QStringLiteral("web"));
    // PORT in .env turns the web URL's ${PORT} into 5173 in resolvedURL.
    writeFile(webFolder + QStringLiteral("/.env"), "PORT=5173\n");
    setApps({app(QStringLiteral("web"), QStringLiteral("Web"), webFolder,
                 QStringLiteral("npm run dev"), QStringLiteral("http://localhost:${PORT}")),
             app(QStringLiteral("api"), QStringLiteral("API"), folder(QStringLiteral("api")),
                 QStringLiteral("make run"))});
    // url and resolvedURL appear only for an app that has a URL, as api's object shows by leaving
    // both out.
    const QJsonObject web{{QStringLiteral("id"), QStringLiteral("web")},
                          {QStringLiteral("name"), QStringLiteral("Web")},
                          {QStringLiteral("folder"), webFolder},
                          {QStringLiteral("command"), QStringLiteral("npm run dev")},
                          {QStringLiteral("url"), QStringLiteral("http://localhost:${PORT}")},
                          {QStringLiteral("resolvedURL"), QStringLiteral("http://localhost:5173")},
                          {QStringLiteral("status"), QStringLiteral("stopped")},
                          {QStringLiteral("ready"), false}};
    const QJsonObject api{{QStringLiteral("id"), QStringLiteral("api")},
                          {QStringLiteral("name"), QStringLiteral("API")},
                          {QStringLiteral("folder"), folder(QStringLiteral("api"))},
                          {QStringLiteral("command"), QStringLiteral("make run")},
                          {QStringLiteral("status"), QStringLiteral("stopped")},
                          {QStringLiteral("ready"), false}};
    // The text counts the apps and gives one line for each, in the order given to setApps. Each
    // line holds the name, the id in brackets, the status, a middle dot and the command.
    EXPECT_JSON_EQ(
        call(QStringLiteral("list_apps")),
        expectedResult(QStringLiteral("2 apps:\n- Web [web]: stopped \u00b7 npm run dev\n"
                                      "- API [api]: stopped \u00b7 make run"),
                       QJsonObject{{QStringLiteral("apps"), QJsonArray{web, api}}}));
}

TEST_F(AppReadToolsTest, ListAppsCountsOneAppAndNone)
{
    EXPECT_JSON_EQ(call(QStringLiteral("list_apps")),
                   expectedResult(QStringLiteral("No apps registered."),
                                  QJsonObject{{QStringLiteral("apps"), QJsonArray()}}));
    setApps({app(QStringLiteral("web"), QStringLiteral("Web"), folder(QStringLiteral("web")))});
    // One app still reads "1 apps", so the count word is never made singular.
    EXPECT_TRUE(text(call(QStringLiteral("list_apps"))).startsWith(QStringLiteral("1 apps:\n- ")));
}

TEST_F(AppReadToolsTest, StatusTextsFollowTheProcessRecord)
{
    EXPECT_EQ(MCPAppReports::statusText(AppProcess::Status::stopped()), QStringLiteral("stopped"));
    EXPECT_EQ(MCPAppReports::statusText(AppProcess::Status::running()), QStringLiteral("running"));
    EXPECT_EQ(MCPAppReports::statusText(AppProcess::Status::stopping()),
              QStringLiteral("stopping"));
    // A failed status carries its exit code, which the text shows in parentheses.
    EXPECT_EQ(MCPAppReports::statusText(AppProcess::Status::failed(3)),
              QStringLiteral("failed (exit code 3)"));

    const QString path = folder(QStringLiteral("job"));
    setApps({app(QStringLiteral("job"), QStringLiteral("Job"), path, QStringLiteral("exit 3"))});
    makeService();
    // The command exits with code 3, so the record should settle on failed(3), and list_apps must
    // report that instead of stopped.
    processes.start(store.apps().first());
    AppProcess* record = processes.process(QStringLiteral("job"));
    ASSERT_TRUE(
        waitUntil([&] { return record->status() == AppProcess::Status::failed(3); }, 15000));
    EXPECT_EQ(text(call(QStringLiteral("list_apps"))),
              QStringLiteral("1 apps:\n- Job [job]: failed (exit code 3) \u00b7 exit 3"));
}

TEST_F(AppReadToolsTest, FindAppTrimsBlanksPrefersIDsAndIgnoresCaseOfNames)
{
    struct Case
    {
        QList<AppEntry> apps;
        QString value;
        std::optional<QString> foundID;
    };
    const QString f = folder(QStringLiteral("any"));
    // In order, the cases show the lookup rules. Spaces and tabs around the value are trimmed and
    // name case is ignored. An id beats another app's name, even an exact name that comes first in
    // the registry. Among matching names, the first in the registry wins. A leading newline is not
    // trimmed, so "\nweb" finds nothing, and an unknown value finds nothing too.
    const QList<Case> cases{
        {{app(QStringLiteral("web"), QStringLiteral("My App"), f)},
         QStringLiteral("  my app\t"),
         QStringLiteral("web")},
        {{app(QStringLiteral("x"), QStringLiteral("My App"), f),
          app(QStringLiteral("my app"), QStringLiteral("Other"), f)},
         QStringLiteral("  my app  "),
         QStringLiteral("my app")},
        {{app(QStringLiteral("api"), QStringLiteral("web"), f),
          app(QStringLiteral("web"), QStringLiteral("Frontend"), f)},
         QStringLiteral("web"),
         QStringLiteral("web")},
        {{app(QStringLiteral("a"), QStringLiteral("Site"), f),
          app(QStringLiteral("b"), QStringLiteral("SITE"), f)},
         QStringLiteral("site"),
         QStringLiteral("a")},
        {{app(QStringLiteral("Web"), QStringLiteral("Web"), f)},
         QStringLiteral("web"),
         QStringLiteral("Web")},
        {{app(QStringLiteral("web"), QStringLiteral("Web"), f)},
         QStringLiteral("\nweb"),
         std::nullopt},
        {{app(QStringLiteral("web"), QStringLiteral("Web"), f)},
         QStringLiteral("ghost"),
         std::nullopt},
    };
    // The service is made once, before the loop, so findApp must see each registry that setApps
    // installs afterwards.
    makeService();
    for (const Case& c : cases) {
        setApps(c.apps);
        const auto found = MCPAppReports::findApp(service->toolContext(), c.value);
        if (c.foundID) {
            ASSERT_TRUE(found) << c.value.toStdString();
            EXPECT_EQ(found->id, *c.foundID) << c.value.toStdString();
        } else {
            ASSERT_FALSE(found);
            // A miss reports appNotFound with the value exactly as given, untrimmed.
            EXPECT_EQ(found.error(), MCPToolError::appNotFound(c.value));
        }
    }
    // Through the tool, the same miss becomes an error result whose text points to list_apps.
    EXPECT_JSON_EQ(call(QStringLiteral("get_app"), appArgument(QStringLiteral("ghost"))),
                   expectedResult(QStringLiteral("No app with id or name 'ghost'. Use list_apps to "
                                                 "see the registered apps."),
                                  {}, true));
}

TEST_F(AppReadToolsTest, AppArgumentOfTheWrongTypeIsMissing)
{
    setApps({app(QStringLiteral("web"), QStringLiteral("Web"), folder(QStringLiteral("web")))});
    // A number, a boolean, an empty string and an array each count as a missing 'app' for all four
    // tools. The answer is the same as when the argument is absent.
    for (const QJsonValue& value : {QJsonValue(3), QJsonValue(true), QJsonValue(QString()),
                                    QJsonValue(QJsonArray{QStringLiteral("web")})}) {
        for (const char* tool : {"get_app", "get_logs", "list_env_files", "read_env"}) {
            EXPECT_JSON_EQ(
                call(QString::fromLatin1(tool), QJsonObject{{QStringLiteral("app"), value}}),
                expectedResult(QStringLiteral("Missing required argument 'app'."), {}, true));
        }
    }
    EXPECT_JSON_EQ(call(QStringLiteral("get_app")),
                   expectedResult(QStringLiteral("Missing required argument 'app'."), {}, true));
}

TEST_F(AppReadToolsTest, GetAppNamesTheForeignProcessListeningOnTheAppsPort)
{
    // The test process itself holds the port, so it is also the owner get_app should name.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QString port = QString::number(listener.serverPort());
    const QString path = folder(QStringLiteral("web"));
    // The port reaches the app only through PORT in .env, which fills ${PORT} in its URL.
    writeFile(path + QStringLiteral("/.env"), "PORT=" + port.toUtf8() + "\n");
    setApps({app(QStringLiteral("web"), QStringLiteral("Web"), path, QStringLiteral("npm run dev"),
                 QStringLiteral("http://localhost:${PORT}/"))});

    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    // /proc/self/comm holds this process's name on Linux. With the PID it forms the expected owner
    // text, in the shape "name (PID 1234)".
    const QString owner = QString::fromUtf8(comm.readAll().trimmed()) + QStringLiteral(" (PID ")
                          + QString::number(QCoreApplication::applicationPid()) + QLatin1Char(')');
    const QString url = QStringLiteral("http://localhost:") + port + QLatin1Char('/');
    // "WEB" still finds the app named Web. The data adds envFiles, the port from the resolved URL
    // and the owner in portInUseBy, and the text ends with the in-use sentence.
    EXPECT_JSON_EQ(
        call(QStringLiteral("get_app"), appArgument(QStringLiteral("WEB"))),
        expectedResult(
            QStringLiteral("Web [web] is stopped. Command: npm run dev. Folder: ") + path
                + QStringLiteral(". URL: ") + url + QStringLiteral(". Port ") + port
                + QStringLiteral(" is in use by ") + owner + QLatin1Char('.'),
            QJsonObject{{QStringLiteral("id"), QStringLiteral("web")},
                        {QStringLiteral("name"), QStringLiteral("Web")},
                        {QStringLiteral("folder"), path},
                        {QStringLiteral("command"), QStringLiteral("npm run dev")},
                        {QStringLiteral("url"), QStringLiteral("http://localhost:${PORT}/")},
                        {QStringLiteral("resolvedURL"), url},
                        {QStringLiteral("status"), QStringLiteral("stopped")},
                        {QStringLiteral("ready"), false},
                        {QStringLiteral("envFiles"), QJsonArray{QStringLiteral(".env")}},
                        {QStringLiteral("port"), listener.serverPort()},
                        {QStringLiteral("portInUseBy"), owner}}));
}

TEST_F(AppReadToolsTest, GetAppWithAFreePortOrAnUnresolvedURL)
{
    int searches = 0;
    // Replaces the port owner search with one that counts its calls and always finds no owner.
    makeService([&searches](quint16) -> QCoro::Task<QList<PortOwner>> {
        ++searches;
        co_return QList<PortOwner>();
    });
    const QString path = folder(QStringLiteral("web"));
    // HOST from .env.local resolves the free app's URL to localhost:4000. No file defines PORT, so
    // the second app's URL stays unresolved.
    writeFile(path + QStringLiteral("/.env.local"), "HOST=localhost\n");
    AppEntry free = app(QStringLiteral("free"), QStringLiteral("Free"), path,
                        QStringLiteral("serve"), QStringLiteral("http://${HOST}:4000"));
    // config/.env does not exist, so it is listed with "(not created yet)" instead of being
    // dropped.
    free.envFiles = {QStringLiteral(".env.local"), QStringLiteral("config/.env")};
    const AppEntry unresolved =
        app(QStringLiteral("web"), QStringLiteral("Web"), path, QStringLiteral("serve"),
            QStringLiteral("http://localhost:${PORT}"));
    setApps({free, unresolved});

    const QJsonObject freeResult =
        call(QStringLiteral("get_app"), appArgument(QStringLiteral("free")));
    EXPECT_EQ(text(freeResult), QStringLiteral("Free [free] is stopped. Command: serve. Folder: ")
                                    + path + QStringLiteral(". URL: http://localhost:4000."));
    EXPECT_EQ(data(freeResult).value(QStringLiteral("port")).toInt(), 4000);
    // A port with no owner leaves portInUseBy out of the data and the in-use sentence out of the
    // text.
    EXPECT_FALSE(data(freeResult).contains(QStringLiteral("portInUseBy")));
    EXPECT_EQ(data(freeResult).value(QStringLiteral("envFiles")).toArray(),
              (QJsonArray{QStringLiteral(".env.local"),
                          QStringLiteral("config/.env (not created yet)")}));
    // One search so far, for port 4000.
    EXPECT_EQ(searches, 1);

    // An unresolved URL gives no resolvedURL, no port and no URL sentence. Only the env file that
    // exists is listed.
    EXPECT_JSON_EQ(
        call(QStringLiteral("get_app"), appArgument(QStringLiteral("web"))),
        expectedResult(
            QStringLiteral("Web [web] is stopped. Command: serve. Folder: ") + path
                + QLatin1Char('.'),
            QJsonObject{{QStringLiteral("id"), QStringLiteral("web")},
                        {QStringLiteral("name"), QStringLiteral("Web")},
                        {QStringLiteral("folder"), path},
                        {QStringLiteral("command"), QStringLiteral("serve")},
                        {QStringLiteral("url"), QStringLiteral("http://localhost:${PORT}")},
                        {QStringLiteral("status"), QStringLiteral("stopped")},
                        {QStringLiteral("ready"), false},
                        {QStringLiteral("envFiles"), QJsonArray{QStringLiteral(".env.local")}}}));
    // The count is still one: an app without a resolved port is not searched.
    EXPECT_EQ(searches, 1);
}

TEST_F(AppReadToolsTest, GetAppOutlivedByTheServiceDuringThePortSearchAnswersNothingAndCrashesNot)
{
    bool searchStarted = false;
    bool searchEnded = false;
    // The search sleeps 300 ms, long enough for the test to drop the service while it waits, and
    // then returns an owner.
    makeService([&searchStarted, &searchEnded](quint16) -> QCoro::Task<QList<PortOwner>> {
        searchStarted = true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        searchEnded = true;
        co_return QList<PortOwner>{PortOwner{1, 1, QStringLiteral("other")}};
    });
    setApps({app(QStringLiteral("web"), QStringLiteral("Web"), folder(QStringLiteral("web")),
                 QStringLiteral("serve"), QStringLiteral("http://localhost:4000"))});
    MCPTestClient& session = connect();
    // A raw tools/call request is sent instead of call(), so the test can act while the answer is
    // still pending.
    session.send(
        {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
         {QStringLiteral("id"), 99},
         {QStringLiteral("method"), QStringLiteral("tools/call")},
         {QStringLiteral("params"),
          QJsonObject{{QStringLiteral("name"), QStringLiteral("get_app")},
                      {QStringLiteral("arguments"), appArgument(QStringLiteral("web"))}}}});
    ASSERT_TRUE(waitUntil([&] { return searchStarted; }, 10000));
    // This is the count of messages before the service goes. It must not grow afterwards.
    const qsizetype answered = session.received().size();
    // The service is dropped while the search sleeps. The search must then finish without sending
    // anything on the session that went with the service.
    service.reset();
    // The search ends after the service is gone; its session went with it.
    ASSERT_TRUE(waitUntil([&] { return searchEnded; }, 10000));
    // Runs whatever was posted when the search ended before the count is compared.
    deliverPostedEvents();
    EXPECT_EQ(session.received().size(), answered);
}
