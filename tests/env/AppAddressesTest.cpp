#include "env/AppAddresses.h"

#include "core/AppStore.h"
#include "core/ProcessManager.h"
#include "env/EnvEditorRegistry.h"

#include "../core/ProcessManagerTestSupport.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Generous: the machine running the tests may be busy.
constexpr int deadlineMs = 10000;

// The addresses of a registry's apps, with the .env editors and the process manager of the
// program, over project folders of the test's own.
class AppAddressesTest : public testing::Test
{
protected:
    AppAddressesTest()
    {
        QObject::connect(&addresses, &AppAddresses::addressChanged,
                         [this](const QString& appID) { seen[appID].append(text(appID)); });
    }

    // Registers an app whose .env file says PORT=3000.
    AppEntry addApp(const QString& name, const std::optional<QString>& url)
    {
        AppEntry entry;
        entry.name = name;
        entry.folder = environment.root() + QStringLiteral("/") + name;
        entry.command = QStringLiteral("exec true");
        entry.url = url;
        writeFile(envFile(entry), "PORT=3000\n");
        const auto added = store.add(entry);
        EXPECT_TRUE(added.has_value());
        return added.value_or(entry);
    }

    [[nodiscard]] static QString envFile(const AppEntry& app)
    {
        return app.folder + QStringLiteral("/.env");
    }

    // Saves PORT through the app's editing session, as the .env editor does.
    void savePort(const AppEntry& app, const QString& port)
    {
        EnvEditorModel* session =
            editors.model(app.id, {QStringLiteral(".env"), envFile(app), true});
        session->setValue(port, 0);
        const auto saved = session->save(false);
        ASSERT_TRUE(saved.has_value()) << saved.error().description().toStdString();
    }

    // The address's text; empty for none.
    [[nodiscard]] QString text(const QString& appID) const
    {
        const std::optional<URLResolution> address = addresses.address(appID);
        return address ? address->text : QString();
    }

    [[nodiscard]] bool waitForText(const QString& appID, const QString& expected)
    {
        return waitUntil([&] { return text(appID) == expected; }, deadlineMs);
    }

    [[nodiscard]] bool waitUntilSettled()
    {
        return waitUntil([&] { return addresses.isSettled(); }, deadlineMs);
    }

    TestEnvironment environment;
    AppStore store{environment.root() + QStringLiteral("/apps.json")};
    EnvEditorRegistry editors{environment.root() + QStringLiteral("/env-backups")};
    ProcessManager manager{std::nullopt};
    AppAddresses addresses{&store, &editors, &manager};
    // The text of each app's address every time it was said to change.
    QHash<QString, QStringList> seen;
};

const QString localTemplate = QStringLiteral("http://localhost:${PORT}");

TEST_F(AppAddressesTest, AnAddressFollowsAnEditSavedThroughTheEditors)
{
    const AppEntry web = addApp(QStringLiteral("web"), localTemplate);
    // Still being worked out.
    EXPECT_FALSE(addresses.address(web.id).has_value());
    EXPECT_FALSE(addresses.isSettled());

    ASSERT_TRUE(waitForText(web.id, QStringLiteral("http://localhost:3000")));
    EXPECT_TRUE(addresses.isSettled());
    EXPECT_EQ(addresses.address(web.id)->urlTemplate, localTemplate);

    savePort(web, QStringLiteral("4000"));
    ASSERT_TRUE(waitForText(web.id, QStringLiteral("http://localhost:4000")));
    EXPECT_EQ(seen.value(web.id), (QStringList{"http://localhost:3000", "http://localhost:4000"}));
}

TEST_F(AppAddressesTest, ABurstOfSavesShowsOnlyTheLastAddress)
{
    const AppEntry web = addApp(QStringLiteral("web"), localTemplate);
    const AppEntry api = addApp(QStringLiteral("api"), QStringLiteral("http://127.0.0.1:${PORT}"));
    ASSERT_TRUE(waitUntilSettled());
    seen.clear();

    for (int port = 4001; port <= 4020; ++port)
        savePort(web, QString::number(port));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(seen.value(web.id), QStringList{"http://localhost:4020"});
    // Worked out again, and still the same: nothing said.
    EXPECT_EQ(text(api.id), QStringLiteral("http://127.0.0.1:3000"));
    EXPECT_FALSE(seen.contains(api.id));
}

TEST_F(AppAddressesTest, AnEntryChangedWhileItsAddressIsWorkedOutNeverShowsTheOlderOne)
{
    const AppEntry web = addApp(QStringLiteral("web"), localTemplate);
    // Only the service's own posted work: its reading is under way, and its result cannot land
    // before the event loop runs again.
    QCoreApplication::sendPostedEvents(&addresses);
    AppEntry changed = web;
    changed.url = QStringLiteral("http://127.0.0.1:${PORT}/");
    ASSERT_TRUE(store.update(changed).has_value());
    seen.clear();

    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(text(web.id), QStringLiteral("http://127.0.0.1:3000/"));
    EXPECT_EQ(seen.value(web.id), QStringList{"http://127.0.0.1:3000/"});
}

TEST_F(AppAddressesTest, ARemovedAppIsForgotten)
{
    const AppEntry web = addApp(QStringLiteral("web"), localTemplate);
    ASSERT_TRUE(waitForText(web.id, QStringLiteral("http://localhost:3000")));
    seen.clear();

    ASSERT_TRUE(store.remove(web.id).has_value());
    EXPECT_FALSE(addresses.address(web.id).has_value());
    EXPECT_EQ(seen.value(web.id), QStringList{QString()});
    // Its files changing afterwards bring nothing back.
    savePort(web, QStringLiteral("4000"));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_FALSE(addresses.address(web.id).has_value());
}

TEST_F(AppAddressesTest, AnAppWithoutATemplateHasNone)
{
    const AppEntry plain = addApp(QStringLiteral("plain"), std::nullopt);
    EXPECT_FALSE(addresses.address(plain.id).has_value());
    EXPECT_TRUE(addresses.isSettled());
    savePort(plain, QStringLiteral("4000"));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_FALSE(addresses.address(plain.id).has_value());
    EXPECT_FALSE(seen.contains(plain.id));

    // Given a template it has one; without it again, none at once.
    AppEntry withTemplate = plain;
    withTemplate.url = localTemplate;
    ASSERT_TRUE(store.update(withTemplate).has_value());
    EXPECT_FALSE(addresses.isSettled());
    ASSERT_TRUE(waitForText(plain.id, QStringLiteral("http://localhost:4000")));
    ASSERT_TRUE(store.update(plain).has_value());
    EXPECT_FALSE(addresses.address(plain.id).has_value());
    EXPECT_TRUE(addresses.isSettled());
    EXPECT_EQ(seen.value(plain.id), (QStringList{"http://localhost:4000", QString()}));
}

TEST_F(AppAddressesTest, StartingAnAppShowsAnEditMadeOutsideTheProgram)
{
    const AppEntry web = addApp(QStringLiteral("web"), localTemplate);
    ASSERT_TRUE(waitForText(web.id, QStringLiteral("http://localhost:3000")));

    // Written by another program: the editors count no revision.
    writeFile(envFile(web), "PORT=3001\n");
    manager.start(web);
    EXPECT_TRUE(waitForText(web.id, QStringLiteral("http://localhost:3001")));
    EXPECT_TRUE(waitUntilInactive(*manager.process(web.id)));
}

} // namespace
