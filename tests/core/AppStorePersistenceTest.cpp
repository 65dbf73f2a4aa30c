#include "core/AppStore.h"

#include "core/Paths.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class AppStorePersistence : public ::testing::Test
{
protected:
    AppStorePersistence() { QDir().mkpath(project()); }

    QString project() const { return m_env.home() + QStringLiteral("/shop"); }
    QString file() const { return Paths::appsFile(); }

    AppEntry app(const QString& name) const
    {
        AppEntry entry;
        entry.name = name;
        entry.command = QStringLiteral("npm run dev");
        entry.folder = project();
        return entry;
    }

    QStringList ids() const
    {
        QStringList result;
        for (const AppEntry& entry : m_store.apps())
            result.append(entry.id);
        return result;
    }

    void addAll(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_TRUE(m_store.add(app(QString::fromUtf8(name))));
    }

    TestEnvironment m_env;
    AppStore m_store{Paths::appsFile()};
};

} // namespace

TEST_F(AppStorePersistence, WritesTheSortedPrettyFormatAndReadsItBack)
{
    AppEntry web = app(QStringLiteral("Web"));
    web.url = QStringLiteral("   ");
    web.envFiles = {QStringLiteral("config/.env")};
    web.notes = QStringLiteral("è/ok");
    ASSERT_TRUE(m_store.add(web));

    const QByteArray expected = "{\n"
                                "  \"apps\" : [\n"
                                "    {\n"
                                "      \"command\" : \"npm run dev\",\n"
                                "      \"envFiles\" : [\n"
                                "        \"config/.env\"\n"
                                "      ],\n"
                                "      \"folder\" : \""
                                + project().toUtf8()
                                + "\",\n"
                                  "      \"id\" : \"web\",\n"
                                  "      \"name\" : \"Web\",\n"
                                  "      \"notes\" : \"è/ok\"\n"
                                  "    }\n"
                                  "  ],\n"
                                  "  \"version\" : 1\n"
                                  "}";
    EXPECT_EQ(readFile(file()), expected);

    AppStore other(file());
    ASSERT_TRUE(other.load());
    EXPECT_EQ(other.apps(), m_store.apps());
}

TEST_F(AppStorePersistence, LoadingMissingOrPartialFiles)
{
    QSignalSpy loaded(&m_store, &AppStore::hasLoadedChanged);
    ASSERT_TRUE(m_store.load()); // no file: empty, not an error
    EXPECT_TRUE(m_store.apps().isEmpty());
    EXPECT_TRUE(m_store.hasLoaded());

    writeFile(
        file(),
        R"({"version": 7, "apps": [{"id": "a", "name": "A", "folder": "relative", "command": "c"}]})");
    ASSERT_TRUE(m_store.load());
    ASSERT_EQ(m_store.apps().size(), 1);
    EXPECT_EQ(m_store.apps().at(0).notes, QString()); // entries read are not validated again
    EXPECT_TRUE(m_store.apps().at(0).envFiles.isEmpty());
    EXPECT_EQ(m_store.apps().at(0).folder, QStringLiteral("relative"));
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(AppStorePersistence, AFailedLoadKeepsTheListAndNeverTouchesTheFile)
{
    addAll({"Shop", "Blog"});
    const QList<AppEntry> before = m_store.apps();
    QSignalSpy changed(&m_store, &AppStore::appsChanged);
    const QByteArray corrupt[] = {
        "{\"apps\": [",
        R"({"apps": []})", // no version
        R"({"version": 1})", R"({"version": 1, "apps": [{"id": "a"}]})", "[1, 2]",
    };
    for (const QByteArray& bytes : corrupt) {
        writeFile(file(), bytes);
        const auto result = m_store.load();
        ASSERT_FALSE(result) << bytes.constData();
        EXPECT_EQ(result.error().kind(), AppStoreError::Kind::readFailed);
        EXPECT_TRUE(result.error().description().startsWith(
            QStringLiteral("Impossibile leggere l'elenco degli applicativi: ")));
        EXPECT_EQ(m_store.apps(), before);
        EXPECT_EQ(readFile(file()), bytes);
        EXPECT_TRUE(m_store.hasLoaded());
    }
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(AppStorePersistence, AFailedWriteLeavesFileAndMemoryAsTheyWere)
{
    addAll({"Shop"});
    const QByteArray onDisk = readFile(file());
    const QList<AppEntry> before = m_store.apps();

    // The store's own file is a folder: the replacement cannot happen.
    AppStore blocked(m_env.root() + QStringLiteral("/blocked/apps.json"));
    QDir().mkpath(blocked.filePath());
    QSignalSpy changed(&blocked, &AppStore::appsChanged);
    const auto added = blocked.add(app(QStringLiteral("Shop")));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().kind(), AppStoreError::Kind::writeFailed);
    EXPECT_TRUE(added.error().description().startsWith(
        QStringLiteral("Impossibile salvare l'elenco degli applicativi: ")));
    EXPECT_TRUE(blocked.apps().isEmpty());
    EXPECT_EQ(changed.count(), 0);

    // The data folder's parent is a plain file: no temporary file can be made beside apps.json.
    AppStore unreachable(m_env.root() + QStringLiteral("/plain/apps.json"));
    writeFile(m_env.root() + QStringLiteral("/plain"), "file");
    EXPECT_FALSE(unreachable.add(app(QStringLiteral("Shop"))));

    // A store whose file became unwritable after a good write keeps its previous list.
    const QString moved = file() + QStringLiteral(".saved");
    ASSERT_TRUE(QFile::rename(file(), moved));
    QDir().mkpath(file());
    AppEntry renamed = before.at(0);
    renamed.name = QStringLiteral("Renamed");
    EXPECT_EQ(m_store.update(renamed).error().kind(), AppStoreError::Kind::writeFailed);
    EXPECT_EQ(m_store.remove(QStringLiteral("shop")).error().kind(),
              AppStoreError::Kind::writeFailed);
    EXPECT_EQ(m_store.move({0}, 1).error().kind(), AppStoreError::Kind::writeFailed);
    EXPECT_EQ(m_store.apps(), before);
    ASSERT_TRUE(QDir(file()).removeRecursively());
    ASSERT_TRUE(QFile::rename(moved, file()));
    EXPECT_EQ(readFile(file()), onDisk);
}

TEST_F(AppStorePersistence, AddNumbersDuplicatesAndUpdateKeepsTheIdentifier)
{
    QSignalSpy changed(&m_store, &AppStore::appsChanged);
    addAll({"Shop", "Shop", "Shop"});
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("shop"), QStringLiteral("shop-2"),
                                  QStringLiteral("shop-3")}));
    EXPECT_EQ(changed.count(), 3);

    AppEntry renamed = m_store.apps().at(1);
    renamed.name = QStringLiteral("  Negozio  ");
    const auto updated = m_store.update(renamed);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->id, QStringLiteral("shop-2"));
    EXPECT_EQ(m_store.apps().at(1).name, QStringLiteral("Negozio"));
    EXPECT_EQ(changed.count(), 4);

    // The same entry again is no change for observers.
    ASSERT_TRUE(m_store.update(renamed));
    EXPECT_EQ(changed.count(), 4);

    AppEntry stranger = app(QStringLiteral("")); // unknown id is reported before validation
    stranger.id = QStringLiteral("SHOP");
    EXPECT_EQ(m_store.update(stranger).error(), AppStoreError::appNotFound(QStringLiteral("SHOP")));

    AppEntry invalid = m_store.apps().at(0);
    invalid.command = QStringLiteral(" ");
    EXPECT_EQ(m_store.update(invalid).error(), AppStoreError::missingCommand());
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(AppStorePersistence, RemoveByIdentifier)
{
    addAll({"A", "B"});
    QSignalSpy changed(&m_store, &AppStore::appsChanged);
    EXPECT_EQ(m_store.remove(QStringLiteral("c")).error(),
              AppStoreError::appNotFound(QStringLiteral("c")));
    ASSERT_TRUE(m_store.remove(QStringLiteral("a")));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(changed.count(), 1);
    AppStore reread(file());
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.apps(), m_store.apps());
}

TEST_F(AppStorePersistence, MovePlacesEntriesBeforeTheDestination)
{
    struct Case
    {
        QList<int> positions;
        int destination;
        const char* expected;
    };
    const Case cases[] = {
        {{0}, 5, "b c d e a"},    {{4}, 0, "e a b c d"},           {{0, 2}, 4, "b d a c e"},
        {{3, 1}, 1, "a b d c e"}, {{1, 3}, 2, "a b d c e"},        {{1}, 1, "a b c d e"},
        {{1}, 2, "a b c d e"},    {{4, 4, 9, -1}, 0, "e a b c d"}, {{}, 0, "a b c d e"},
    };
    for (const Case& c : cases) {
        TestEnvironment env;
        QDir().mkpath(project());
        AppStore store(Paths::appsFile());
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            AppEntry entry = app(QString::fromLatin1(name));
            entry.folder = QDir::homePath();
            ASSERT_TRUE(store.add(entry));
        }
        QSignalSpy changed(&store, &AppStore::appsChanged);
        ASSERT_TRUE(store.move(c.positions, c.destination));
        QStringList order;
        for (const AppEntry& entry : store.apps())
            order.append(entry.id);
        EXPECT_EQ(order.join(u' '), QString::fromLatin1(c.expected)) << c.destination;
        EXPECT_EQ(changed.count(), order.join(u' ') == QStringLiteral("a b c d e") ? 0 : 1);
        AppStore reread(Paths::appsFile());
        ASSERT_TRUE(reread.load());
        EXPECT_EQ(reread.apps(), store.apps());
    }
}

TEST_F(AppStorePersistence, AMalformedReadinessIsSetAsideWithTheAppsName)
{
    writeFile(file(), R"({"version":1,"apps":[
        {"id":"web","name":"Web","folder":"/p/web","command":"npm run dev",
         "readiness":{"kind":"url","url":"http://example.com/"}},
        {"id":"api","name":"API","folder":"/p/api","command":"make run",
         "readiness":{"kind":"output","pattern":"listening"}}]})");
    QSignalSpy setAsideChanged(&m_store, &AppStore::setAsideChanged);
    ASSERT_TRUE(m_store.load());

    ASSERT_EQ(ids(), (QStringList{QStringLiteral("web"), QStringLiteral("api")}));
    EXPECT_TRUE(m_store.apps().at(0).readiness.isDefault());
    EXPECT_EQ(m_store.apps().at(1).readiness.pattern, QStringLiteral("listening"));
    ASSERT_EQ(m_store.setAside().size(), 1);
    EXPECT_EQ(m_store.setAside().first().appID, QStringLiteral("web"));
    EXPECT_EQ(m_store.setAside().first().name, QStringLiteral("Web"));
    EXPECT_EQ(setAsideChanged.size(), 1);

    // Once the file is mended, nothing is set aside any more.
    writeFile(file(), R"({"version":1,"apps":[]})");
    ASSERT_TRUE(m_store.load());
    EXPECT_TRUE(m_store.setAside().isEmpty());
    EXPECT_EQ(setAsideChanged.size(), 2);
}

TEST_F(AppStorePersistence, AReadinessIsRefusedWhenItCannotWorkAndKeepsOnlyItsKindsText)
{
    AppEntry web = app(QStringLiteral("Web"));
    web.readiness = {AppReadiness::Kind::url, QStringLiteral("http://example.com/health"), {}, 60};
    const auto refused = m_store.add(web);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), AppStoreError::Kind::invalidReadiness);
    EXPECT_TRUE(m_store.apps().isEmpty());

    // A pattern typed for another kind before the user chose "url" does not reach the file.
    web.readiness = {AppReadiness::Kind::url, QStringLiteral(" http://localhost:3000/health "),
                     QStringLiteral("ready"), 60};
    const auto added = m_store.add(web);
    ASSERT_TRUE(added);
    EXPECT_EQ(
        added->readiness,
        (AppReadiness{
            AppReadiness::Kind::url, QStringLiteral("http://localhost:3000/health"), {}, 60}));
    AppStore reread(file());
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.apps().first().readiness, added->readiness);
}
