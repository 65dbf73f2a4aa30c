#include "agents/MCPSettings.h"

#include "TestEnvironment.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

AppEntry app(const QString& id, const QString& command)
{
    AppEntry entry;
    entry.id = id;
    entry.name = id;
    entry.folder = QStringLiteral("/tmp");
    entry.command = command;
    return entry;
}

QJsonObject stored()
{
    return QJsonDocument::fromJson(readFile(Preferences().filePath())).object();
}

} // namespace

TEST(MCPSettings, NothingStoredMeansSafeDefaults)
{
    TestEnvironment env;
    const MCPSettings settings;
    EXPECT_FALSE(settings.enabled());
    EXPECT_TRUE(settings.isAllowed(MCPToolGroup::read));
    EXPECT_FALSE(settings.isAllowed(MCPToolGroup::control));
    EXPECT_FALSE(settings.isAllowed(MCPToolGroup::editApps));
    EXPECT_FALSE(settings.isAllowed(MCPToolGroup::editEnv));
    EXPECT_FALSE(settings.allowSensitiveValues());
    EXPECT_TRUE(settings.confirmControl());
    EXPECT_FALSE(settings.httpEnabled());
    EXPECT_EQ(settings.httpPort(), 47800);
    EXPECT_TRUE(settings.trustedCommands().isEmpty());
}

TEST(MCPSettings, ValuesOfTheWrongTypeReadAsDefaults)
{
    TestEnvironment env;
    writeFile(
        Preferences().filePath(),
        R"({"mcpEnabled":"yes","mcpAllowControl":1,"mcpConfirmControl":null,"mcpHTTPEnabled":"true"})");
    const MCPSettings settings;
    EXPECT_FALSE(settings.enabled());
    EXPECT_FALSE(settings.isAllowed(MCPToolGroup::control));
    EXPECT_TRUE(settings.confirmControl());
    EXPECT_FALSE(settings.httpEnabled());
}

TEST(MCPSettings, EverySwitchIsReadAfreshAfterItsSetter)
{
    TestEnvironment env;
    MCPSettings writer;
    const MCPSettings reader;
    ASSERT_TRUE(writer.setEnabled(true));
    ASSERT_TRUE(writer.setAllowControl(true));
    ASSERT_TRUE(writer.setAllowEditApps(true));
    ASSERT_TRUE(writer.setAllowEditEnv(true));
    ASSERT_TRUE(writer.setAllowSensitiveValues(true));
    ASSERT_TRUE(writer.setConfirmControl(false));
    ASSERT_TRUE(writer.setHTTPEnabled(true));
    ASSERT_TRUE(writer.setHTTPPort(48001));
    EXPECT_TRUE(reader.enabled());
    EXPECT_TRUE(reader.isAllowed(MCPToolGroup::control));
    EXPECT_TRUE(reader.isAllowed(MCPToolGroup::editApps));
    EXPECT_TRUE(reader.isAllowed(MCPToolGroup::editEnv));
    EXPECT_TRUE(reader.allowSensitiveValues());
    EXPECT_FALSE(reader.confirmControl());
    EXPECT_TRUE(reader.httpEnabled());
    EXPECT_EQ(reader.httpPort(), 48001);
    EXPECT_EQ(stored().value(QStringLiteral("mcpHTTPPort")), QJsonValue(48001));
}

TEST(MCPSettings, PortOutsideTheRangeMeans47800)
{
    TestEnvironment env;
    const struct
    {
        const char* stored;
        quint16 port;
    } cases[] = {{"80", 47800},        {"70000", 47800}, {"1023", 47800}, {"1024", 1024},
                 {"65535", 65535},     {"65536", 47800}, {"-1", 47800},   {"48000.5", 47800},
                 {"\"48000\"", 47800}, {"48000", 48000}};
    for (const auto& c : cases) {
        writeFile(Preferences().filePath(), QByteArray(R"({"mcpHTTPPort":)") + c.stored + "}");
        EXPECT_EQ(MCPSettings().httpPort(), c.port) << c.stored;
    }
}

TEST(MCPSettings, TrustIsExactToTheCharacter)
{
    TestEnvironment env;
    MCPSettings settings;
    const AppEntry web = app(QStringLiteral("web"), QStringLiteral("npm run dev"));
    EXPECT_FALSE(settings.isTrusted(web));
    ASSERT_TRUE(settings.trustCommand(web));
    EXPECT_TRUE(settings.isTrusted(web));
    EXPECT_FALSE(settings.isTrusted(app(QStringLiteral("web"), QStringLiteral("npm run dev "))));
    EXPECT_FALSE(settings.isTrusted(app(QStringLiteral("web"), QStringLiteral("npm run Dev"))));
    EXPECT_FALSE(settings.isTrusted(app(QStringLiteral("api"), QStringLiteral("npm run dev"))));
}

TEST(MCPSettings, MapWithANonTextValueCountsAsEmptyAndIsReplacedWhole)
{
    TestEnvironment env;
    writeFile(Preferences().filePath(),
              R"({"mcpTrustedCommands":{"a":"make","b":3},"other":true})");
    MCPSettings settings;
    EXPECT_TRUE(settings.trustedCommands().isEmpty());
    EXPECT_FALSE(settings.isTrusted(app(QStringLiteral("a"), QStringLiteral("make"))));
    ASSERT_TRUE(settings.trustCommand(app(QStringLiteral("c"), QStringLiteral("go run ."))));
    EXPECT_EQ(stored().value(QStringLiteral("mcpTrustedCommands")).toObject(),
              (QJsonObject{{QStringLiteral("c"), QStringLiteral("go run .")}}));
    EXPECT_EQ(stored().value(QStringLiteral("other")), QJsonValue(true));

    writeFile(Preferences().filePath(), R"({"mcpTrustedCommands":["a"]})");
    EXPECT_TRUE(settings.trustedCommands().isEmpty());
}

TEST(MCPSettings, ForgetTrustRemovesOneIDAndRewritesEvenWhenAbsent)
{
    TestEnvironment env;
    MCPSettings settings;
    ASSERT_TRUE(settings.trustCommand(app(QStringLiteral("a"), QStringLiteral("make"))));
    ASSERT_TRUE(settings.trustCommand(app(QStringLiteral("b"), QStringLiteral("cargo run"))));
    ASSERT_TRUE(settings.forgetTrust(QStringLiteral("a")));
    EXPECT_EQ(settings.trustedCommands(),
              (QMap<QString, QString>{{QStringLiteral("b"), QStringLiteral("cargo run")}}));

    writeFile(Preferences().filePath(), R"({"mcpTrustedCommands":{"x":false}})");
    ASSERT_TRUE(settings.forgetTrust(QStringLiteral("nobody")));
    EXPECT_EQ(stored().value(QStringLiteral("mcpTrustedCommands")), QJsonValue(QJsonObject()));
}
