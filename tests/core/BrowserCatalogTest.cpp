#include "core/BrowserCatalog.h"

#include "DesktopEntries.h"
#include "TestEnvironment.h"

#include <QSignalSpy>

#include <gmock/gmock.h>

namespace {

using DesktopEntries::install;
using DesktopEntries::systemFolder;
using DesktopEntries::userFolder;
using DesktopEntries::webEntry;

QStringList idsOf(const QList<Browser>& browsers)
{
    QStringList ids;
    for (const Browser& browser : browsers)
        ids.append(browser.id);
    return ids;
}

QString entryPath(const QString& folder, const QString& id)
{
    return folder + '/' + id + QStringLiteral(".desktop");
}

class BrowserCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override { DesktopEntries::clear(); }

    // GIO notices written entries through its own folder watch, a moment later: refresh until
    // the catalogue lists exactly these ids.
    static bool settle(BrowserCatalog& catalog, const QStringList& ids)
    {
        return waitUntil(
            [&] {
                catalog.refresh();
                return idsOf(catalog.browsers()) == ids;
            },
            10000);
    }

    static QString exec()
    {
        return DesktopEntries::recorderScript() + QStringLiteral(" /dev/null %u");
    }
};

TEST_F(BrowserCatalogTest, ListsVisibleWebEntriesByNameInFileManagerOrder)
{
    install(userFolder(), QStringLiteral("zeta"), webEntry(QStringLiteral("Zeta.app"), exec()));
    install(userFolder(), QStringLiteral("ten"), webEntry(QStringLiteral("Browser 10"), exec()));
    install(userFolder(), QStringLiteral("nine"), webEntry(QStringLiteral("browser 9"), exec()));
    install(userFolder(), QStringLiteral("org.example.Navigator"),
            webEntry(QStringLiteral("Navigator"), exec(), "Name[it]=Navigatore\n"));
    install(userFolder(), QStringLiteral("my"), webEntry(QStringLiteral("My.app Web.app"), exec()));
    install(userFolder(), QStringLiteral("nodisplay"),
            webEntry(QStringLiteral("Alpha NoDisplay"), exec(), "NoDisplay=true\n"));
    install(userFolder(), QStringLiteral("hidden"),
            webEntry(QStringLiteral("Alpha Hidden"), exec(), "Hidden=true\n"));
    install(userFolder(), QStringLiteral("noexec"), webEntry(QStringLiteral("Alpha NoExec"), {}));
    install(userFolder(), QStringLiteral("editor"),
            "[Desktop Entry]\nType=Application\nName=Alpha Editor\nExec=/bin/true %f\n"
            "MimeType=text/plain;\n");

    BrowserCatalog catalog;
    ASSERT_TRUE(
        settle(catalog, {QStringLiteral("nine"), QStringLiteral("ten"), QStringLiteral("my"),
                         QStringLiteral("org.example.Navigator"), QStringLiteral("zeta")}))
        << idsOf(catalog.browsers()).join(' ').toStdString();

    const QList<Browser> expected{
        {QStringLiteral("nine"), QStringLiteral("browser 9"), entryPath(userFolder(), "nine")},
        {QStringLiteral("ten"), QStringLiteral("Browser 10"), entryPath(userFolder(), "ten")},
        {QStringLiteral("my"), QStringLiteral("My Web"), entryPath(userFolder(), "my")},
        {QStringLiteral("org.example.Navigator"), QStringLiteral("Navigatore"),
         entryPath(userFolder(), "org.example.Navigator")},
        {QStringLiteral("zeta"), QStringLiteral("Zeta"), entryPath(userFolder(), "zeta")},
    };
    EXPECT_EQ(catalog.browsers(), expected);
}

TEST_F(BrowserCatalogTest, TheFirstOfTwoCopiesWins)
{
    install(systemFolder(), QStringLiteral("org.example.Twice"),
            webEntry(QStringLiteral("System copy"), exec()));
    install(systemFolder(), QStringLiteral("only-system"),
            webEntry(QStringLiteral("Other"), exec()));
    install(userFolder(), QStringLiteral("org.example.Twice"),
            webEntry(QStringLiteral("User copy"), exec()));

    BrowserCatalog catalog;
    ASSERT_TRUE(
        settle(catalog, {QStringLiteral("only-system"), QStringLiteral("org.example.Twice")}))
        << idsOf(catalog.browsers()).join(' ').toStdString();
    const auto twice = catalog.browser(QStringLiteral("org.example.Twice"));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->name, QStringLiteral("User copy"));
    EXPECT_EQ(twice->appPath, entryPath(userFolder(), QStringLiteral("org.example.Twice")));
    EXPECT_EQ(catalog.browser(QStringLiteral("only-system"))->appPath,
              entryPath(systemFolder(), QStringLiteral("only-system")));
}

TEST_F(BrowserCatalogTest, AnInstalledOrRemovedBrowserShowsUpWithoutBeingAsked)
{
    install(userFolder(), QStringLiteral("first"), webEntry(QStringLiteral("First"), exec()));
    BrowserCatalog catalog;
    ASSERT_TRUE(settle(catalog, {QStringLiteral("first")}));
    QSignalSpy changed(&catalog, &BrowserCatalog::browsersChanged);

    catalog.refresh();
    EXPECT_EQ(changed.count(), 0) << "an unchanged list is not announced";

    install(userFolder(), QStringLiteral("second"), webEntry(QStringLiteral("Second"), exec()));
    EXPECT_TRUE(waitUntil([&] { return catalog.browsers().size() == 2; }, 10000));
    EXPECT_GE(changed.count(), 1);

    DesktopEntries::uninstall(userFolder(), QStringLiteral("first"));
    EXPECT_TRUE(waitUntil(
        [&] { return idsOf(catalog.browsers()) == QStringList{QStringLiteral("second")}; }, 10000));
}

TEST_F(BrowserCatalogTest, FindsABrowserByExactIdentifier)
{
    install(userFolder(), QStringLiteral("firefox-esr"),
            webEntry(QStringLiteral("Firefox"), exec()));
    BrowserCatalog catalog;
    ASSERT_TRUE(settle(catalog, {QStringLiteral("firefox-esr")}));

    EXPECT_EQ(catalog.browser(QStringLiteral("firefox-esr"))->name, QStringLiteral("Firefox"));
    EXPECT_FALSE(catalog.browser(QStringLiteral("firefox")));
    EXPECT_FALSE(catalog.browser(QStringLiteral("firefox-esr.desktop")));
    EXPECT_FALSE(catalog.browser(std::nullopt));
}

TEST_F(BrowserCatalogTest, ChoosesTheAppsBrowserThenTheDefaultSettingThenTheSystem)
{
    install(userFolder(), QStringLiteral("app-browser"), webEntry(QStringLiteral("A"), exec()));
    install(userFolder(), QStringLiteral("default-browser"), webEntry(QStringLiteral("B"), exec()));
    BrowserCatalog catalog;
    ASSERT_TRUE(
        settle(catalog, {QStringLiteral("app-browser"), QStringLiteral("default-browser")}));

    struct Case
    {
        std::optional<QString> appBrowser;
        QString defaultSetting;
        std::optional<QString> expected;
    };
    const QString app = QStringLiteral("app-browser");
    const QString fallback = QStringLiteral("default-browser");
    const QString gone = QStringLiteral("uninstalled");
    const Case cases[] = {
        {app, fallback, app},
        {app, {}, app},
        {gone, fallback, fallback},
        {gone, {}, std::nullopt},
        {gone, gone, std::nullopt},
        {QString(), fallback, fallback},
        {std::nullopt, fallback, fallback},
        {std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        AppEntry entry;
        entry.id = QStringLiteral("web");
        entry.browserBundleID = c.appBrowser;
        const auto chosen = catalog.preferredBrowser(entry, c.defaultSetting);
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.expected)
            << c.appBrowser.value_or("<none>").toStdString() << " / "
            << c.defaultSetting.toStdString();
    }
}

TEST_F(BrowserCatalogTest, KeepsEachBrowsersIconNameOnceRead)
{
    install(userFolder(), QStringLiteral("themed"),
            webEntry(QStringLiteral("Themed"), exec(), "Icon=web-browser\n"));
    install(userFolder(), QStringLiteral("file"),
            webEntry(QStringLiteral("File"), exec(), "Icon=/opt/file/icon.png\n"));
    install(userFolder(), QStringLiteral("none"), webEntry(QStringLiteral("None"), exec()));
    BrowserCatalog catalog;
    ASSERT_TRUE(settle(catalog,
                       {QStringLiteral("file"), QStringLiteral("none"), QStringLiteral("themed")}));
    const Browser themed = *catalog.browser(QStringLiteral("themed"));

    EXPECT_EQ(catalog.iconName(themed), QStringLiteral("web-browser"));
    EXPECT_EQ(catalog.iconName(*catalog.browser(QStringLiteral("file"))),
              QStringLiteral("/opt/file/icon.png"));
    EXPECT_EQ(catalog.iconName(*catalog.browser(QStringLiteral("none"))), QString());

    DesktopEntries::uninstall(userFolder(), QStringLiteral("themed"));
    EXPECT_EQ(catalog.iconName(themed), QStringLiteral("web-browser"));
}

} // namespace
