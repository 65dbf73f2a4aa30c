#include "core/Preferences.h"

#include "TestEnvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

TEST(Preferences, DefaultsForMissingFileAndWrongTypes)
{
    TestEnvironment env;
    Preferences prefs;
    EXPECT_TRUE(prefs.boolValue(QStringLiteral("notifiesUnexpectedExits"), true));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("appTheme"), QStringLiteral("system")),
              QStringLiteral("system"));

    writeFile(prefs.filePath(), R"({"flag": "yes", "theme": 3, "port": 47800.5, "n": 12})");
    EXPECT_FALSE(prefs.boolValue(QStringLiteral("flag"), false));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("theme"), QStringLiteral("system")),
              QStringLiteral("system"));
    EXPECT_EQ(prefs.intValue(QStringLiteral("port")), std::nullopt);
    EXPECT_EQ(prefs.intValue(QStringLiteral("n")), 12);
}

TEST(Preferences, WritesKeepTypesAndOtherKeys)
{
    TestEnvironment env;
    Preferences prefs;
    ASSERT_TRUE(prefs.setValue(QStringLiteral("mcpEnabled"), true));
    ASSERT_TRUE(prefs.setValue(QStringLiteral("mcpHTTPPort"), 48000));
    ASSERT_TRUE(prefs.setValue(QStringLiteral("list"), QJsonArray{QStringLiteral("a")}));
    Preferences other; // a second reader sees the change at once
    EXPECT_TRUE(other.boolValue(QStringLiteral("mcpEnabled"), false));
    EXPECT_EQ(other.intValue(QStringLiteral("mcpHTTPPort")), 48000);
    ASSERT_TRUE(prefs.remove(QStringLiteral("mcpEnabled")));
    EXPECT_FALSE(other.boolValue(QStringLiteral("mcpEnabled"), false));
    EXPECT_EQ(other.intValue(QStringLiteral("mcpHTTPPort")), 48000);
}

TEST(Preferences, CorruptFileReadsEmptyAndIsReplacedByTheNextWrite)
{
    TestEnvironment env;
    Preferences prefs;
    writeFile(prefs.filePath(), "{not json");
    EXPECT_TRUE(prefs.load().isEmpty());
    ASSERT_TRUE(prefs.setValue(QStringLiteral("appTheme"), QStringLiteral("dark")));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("appTheme"), {}), QStringLiteral("dark"));
}
