#include "core/GeneralSettings.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

TEST(GeneralSettings, Defaults)
{
    TestEnvironment env;
    const GeneralSettings settings;
    EXPECT_EQ(settings.appTheme(), GeneralSettings::Theme::System);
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
    } cases[] = {{R"("light")", GeneralSettings::Theme::Light},
                 {R"("dark")", GeneralSettings::Theme::Dark},
                 {R"("system")", GeneralSettings::Theme::System},
                 {R"("Dark")", GeneralSettings::Theme::System},
                 {R"("sepia")", GeneralSettings::Theme::System},
                 {"1", GeneralSettings::Theme::System}};
    for (const auto& c : cases) {
        writeFile(Preferences().filePath(), QByteArray(R"({"appTheme":)") + c.stored + "}");
        EXPECT_EQ(GeneralSettings().appTheme(), c.theme) << c.stored;
    }
}

TEST(GeneralSettings, SettersStoreAndReadBack)
{
    TestEnvironment env;
    GeneralSettings settings;
    ASSERT_TRUE(settings.setAppTheme(GeneralSettings::Theme::Dark));
    ASSERT_TRUE(settings.setShowsMenuBarExtra(false));
    ASSERT_TRUE(settings.setNotifiesUnexpectedExits(false));
    ASSERT_TRUE(settings.setDefaultBrowserBundleID(QStringLiteral("firefox-esr")));
    const GeneralSettings reader;
    EXPECT_EQ(reader.appTheme(), GeneralSettings::Theme::Dark);
    EXPECT_FALSE(reader.showsMenuBarExtra());
    EXPECT_FALSE(reader.notifiesUnexpectedExits());
    EXPECT_EQ(reader.defaultBrowserBundleID(), QStringLiteral("firefox-esr"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("appTheme"), {}), QStringLiteral("dark"));
}
