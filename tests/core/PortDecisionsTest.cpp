#include "core/PortDecisions.h"
#include "TestEnvironment.h"
#include "env/EnvDiscovery.h"

#include <gtest/gtest.h>

namespace {

TEST(PortDecisions, LocalPortOfAnAppsResolvedURL)
{
    const TestEnvironment environment;
    struct Case
    {
        std::optional<QString> url;
        QByteArray env; // the app's .env, none when empty
        std::optional<quint16> port;
    };
    const Case cases[] = {
        {QStringLiteral("http://localhost:${PORT:-3000}"), {}, 3000},
        {QStringLiteral("http://localhost:${PORT:-3000}"), "PORT=4100\n", 4100},
        {QStringLiteral("http://[::1]:8080/app"), {}, 8080},
        {QStringLiteral("http://0.0.0.0:9000"), {}, 9000},
        {QStringLiteral("HTTP://LocalHost:5000"), {}, 5000},
        {QStringLiteral("http://localhost"), {}, 80},
        {QStringLiteral("https://127.0.0.1"), {}, 443},
        {QStringLiteral("ftp://localhost"), {}, std::nullopt},
        {QStringLiteral("ftp://localhost:2121"), {}, 2121},
        {QStringLiteral("http://example.com:3000"), {}, std::nullopt},
        {QStringLiteral("http://192.168.1.20:3000"), {}, std::nullopt},
        {QStringLiteral("http://localhost.example.com:3000"), {}, std::nullopt},
        {QStringLiteral("http://${HOST}:3000"), {}, std::nullopt},
        {QStringLiteral("http://localhost:${PORT}"), "PORT=\n", std::nullopt},
        {QStringLiteral("localhost:3000"), {}, std::nullopt},
        {QStringLiteral("${URL:-}"), {}, std::nullopt},
        {std::nullopt, {}, std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        AppEntry app;
        app.id = QStringLiteral("app");
        app.folder = environment.root() + QStringLiteral("/app") + QString::number(index++);
        app.url = c.url;
        writeFile(app.folder + QStringLiteral("/.env"), c.env);
        EXPECT_EQ(appPort(app), c.port) << c.url.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(PortDecisions, ConflictDropsTheAppsOwnGroupAndNamesTheFirstOtherOwner)
{
    const PortOwner own{100, 100, QStringLiteral("node")};
    const PortOwner ownChild{101, 100, QStringLiteral("node")};
    const PortOwner otherApp{200, 200, QStringLiteral("python3")};
    const PortOwner stranger{300, 300, QStringLiteral("nginx")};
    const QHash<qint32, QString> groups{{100, QStringLiteral("web")}, {200, QStringLiteral("api")}};
    struct Case
    {
        const char* what;
        QList<PortOwner> owners;
        std::optional<PortConflict> conflict;
    };
    const Case cases[] = {
        {"nobody listens", {}, std::nullopt},
        {"only the app's own group", {own, ownChild}, std::nullopt},
        {"a stranger", {stranger}, PortConflict::foreign(stranger)},
        {"another of our apps", {otherApp}, PortConflict::brevant(QStringLiteral("api"), otherApp)},
        {"own group first, then another app",
         {own, otherApp, stranger},
         PortConflict::brevant(QStringLiteral("api"), otherApp)},
        {"a stranger before another app", {stranger, otherApp}, PortConflict::foreign(stranger)},
        {"another app before a stranger",
         {otherApp, stranger},
         PortConflict::brevant(QStringLiteral("api"), otherApp)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortDecisions::conflict(c.owners, groups, QStringLiteral("web")), c.conflict)
            << c.what;
}

TEST(PortDecisions, ConflictEqualityComparesKindAppAndOwner)
{
    const PortOwner owner{7, 7, QStringLiteral("node")};
    EXPECT_EQ(PortConflict::foreign(owner), PortConflict::foreign(owner));
    EXPECT_NE(PortConflict::foreign(owner),
              PortConflict::foreign(PortOwner{7, 8, QStringLiteral("node")}));
    EXPECT_NE(PortConflict::foreign(owner), PortConflict::brevant(QString(), owner));
    EXPECT_NE(PortConflict::brevant(QStringLiteral("a"), owner),
              PortConflict::brevant(QStringLiteral("b"), owner));
}

} // namespace
