#include "ui/style/AppTheme.h"
#include "core/GeneralSettings.h"
#include "ui/style/Palette.h"
#include "ui/style/WindowPalettes.h"

#include "PortalStandIn.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

bool appearsDark()
{
    return QApplication::palette().color(QPalette::Window)
           == WindowPalettes::dark().color(QPalette::Window);
}

bool appearsLight()
{
    return QApplication::palette().color(QPalette::Window)
           == WindowPalettes::light().color(QPalette::Window);
}

struct StartCase
{
    const char* name;
    const char* setting;
    // The portal's color-scheme; none: no portal on the bus.
    std::optional<uint> portal;
    PortalStandIn::Version version;
    bool dark;
};

class ThemeStart : public testing::TestWithParam<StartCase>
{
protected:
    TestEnvironment environment;
};

TEST_P(ThemeStart, AppliesTheSettingAndTheDesktopsPreference)
{
    ASSERT_TRUE(Preferences()
                    .setValue(QStringLiteral("appTheme"), QString::fromLatin1(GetParam().setting))
                    .has_value());
    std::unique_ptr<PortalStandIn> portal;
    if (GetParam().portal) {
        portal = std::make_unique<PortalStandIn>(GetParam().version, *GetParam().portal);
        ASSERT_TRUE(portal->isRegistered());
    }
    AppTheme theme;
    QCoro::waitFor(theme.start());
    EXPECT_EQ(theme.isDark(), GetParam().dark);
    EXPECT_EQ(appearsDark(), GetParam().dark);
    EXPECT_EQ(appearsLight(), !GetParam().dark);
    EXPECT_EQ(Palette::isDark(QApplication::palette()), GetParam().dark);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeStart,
    testing::Values(
        StartCase{"SystemWithoutPortal", "system", std::nullopt, PortalStandIn::Version::second,
                  false},
        StartCase{"SystemPrefersDark", "system", 1u, PortalStandIn::Version::second, true},
        StartCase{"SystemPrefersLight", "system", 2u, PortalStandIn::Version::second, false},
        StartCase{"SystemNoPreference", "system", 0u, PortalStandIn::Version::second, false},
        StartCase{"OlderPortalPrefersDark", "system", 1u, PortalStandIn::Version::first, true},
        StartCase{"UnknownWordIsSystem", "sepia", 1u, PortalStandIn::Version::second, true},
        StartCase{"LightOverDarkDesktop", "light", 1u, PortalStandIn::Version::second, false},
        StartCase{"DarkWithoutPortal", "dark", std::nullopt, PortalStandIn::Version::second, true}),
    [](const testing::TestParamInfo<StartCase>& param) { return std::string(param.param.name); });

class ThemeChanges : public testing::Test
{
protected:
    TestEnvironment environment;
    PortalStandIn portal{PortalStandIn::Version::second, 2};
    AppTheme theme;

    void SetUp() override
    {
        ASSERT_TRUE(portal.isRegistered());
        QCoro::waitFor(theme.start());
        ASSERT_FALSE(theme.isDark());
    }
};

TEST_F(ThemeChanges, SystemFollowsTheDesktopWhileRunning)
{
    QSignalSpy changes(&theme, &AppTheme::appearanceChanged);
    portal.setColorScheme(1);
    ASSERT_TRUE(waitUntil([] { return appearsDark(); }));
    portal.setColorScheme(2);
    ASSERT_TRUE(waitUntil([] { return appearsLight(); }));
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(ThemeChanges, AChosenAppearanceIgnoresTheDesktop)
{
    ASSERT_TRUE(theme.setTheme(GeneralSettings::Theme::light).has_value());
    QSignalSpy changes(&theme, &AppTheme::appearanceChanged);
    portal.setColorScheme(1);
    // The announcement arrives meanwhile; the appearance stays light.
    EXPECT_FALSE(changes.wait(500));
    EXPECT_TRUE(appearsLight());
    // Back to following the desktop, which prefers dark meanwhile.
    ASSERT_TRUE(theme.setTheme(GeneralSettings::Theme::system).has_value());
    EXPECT_TRUE(appearsDark());
}

TEST_F(ThemeChanges, AChangeOfTheSettingAppliesAtOnceAndIsStored)
{
    ASSERT_TRUE(theme.setTheme(GeneralSettings::Theme::dark).has_value());
    EXPECT_TRUE(appearsDark());
    EXPECT_EQ(GeneralSettings().appTheme(), GeneralSettings::Theme::dark);
    // Another writer of the preferences: reload() applies what is stored.
    ASSERT_TRUE(GeneralSettings().setAppTheme(GeneralSettings::Theme::light).has_value());
    theme.reload();
    EXPECT_TRUE(appearsLight());
}

} // namespace
