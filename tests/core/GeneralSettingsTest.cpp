#include "core/GeneralSettings.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

TEST(GeneralSettings, Defaults)
{
    TestEnvironment env;
    const GeneralSettings settings;
    EXPECT_EQ(settings.appTheme(), GeneralSettings::Theme::system);
    EXPECT_TRUE(settings.showsMenuBarExtra());
    EXPECT_TRUE(settings.notifiesUnexpectedExits());
    EXPECT_EQ(settings.defaultBrowserBundleID(), QString());
}

TEST(GeneralSettings, ThemeNamesAndUnknownWords)
{
    TestEnvironment env;
    const struct
    {
        const char* stored;
        GeneralSettings::Theme theme;
    } cases[] = {{R"("light")", GeneralSettings::Theme::light},
                 {R"("dark")", GeneralSettings::Theme::dark},
                 {R"("system")", GeneralSettings::Theme::system},
                 {R"("Dark")", GeneralSettings::Theme::system},
                 {R"("sepia")", GeneralSettings::Theme::system},
                 {"1", GeneralSettings::Theme::system}};
    for (const auto& c : cases) {
        writeFile(Preferences().filePath(), QByteArray(R"({"appTheme":)") + c.stored + "}");
        EXPECT_EQ(GeneralSettings().appTheme(), c.theme) << c.stored;
    }
}

TEST(GeneralSettings, SettersStoreAndReadBack)
{
    TestEnvironment env;
    GeneralSettings settings;
    ASSERT_TRUE(settings.setAppTheme(GeneralSettings::Theme::dark));
    ASSERT_TRUE(settings.setShowsMenuBarExtra(false));
    ASSERT_TRUE(settings.setNotifiesUnexpectedExits(false));
    ASSERT_TRUE(settings.setDefaultBrowserBundleID(QStringLiteral("firefox-esr")));
    const GeneralSettings reader;
    EXPECT_EQ(reader.appTheme(), GeneralSettings::Theme::dark);
    EXPECT_FALSE(reader.showsMenuBarExtra());
    EXPECT_FALSE(reader.notifiesUnexpectedExits());
    EXPECT_EQ(reader.defaultBrowserBundleID(), QStringLiteral("firefox-esr"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("appTheme"), {}), QStringLiteral("dark"));
}
