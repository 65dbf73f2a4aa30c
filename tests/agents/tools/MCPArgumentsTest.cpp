#include "agents/tools/MCPArguments.h"

#include "agents/tools/MCPText.h"
#include "agents/tools/MCPToolError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

MCPArguments parsed(const char* json)
{
    return MCPArguments(QJsonDocument::fromJson(QByteArray(json)).object());
}

} // namespace

TEST(MCPArgumentsTest, IntegerReadsNumbersAndDecimalStrings)
{
    struct Case
    {
        const char* json;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {R"({"n": 15})", 15},
        {R"({"n": -7})", -7},
        {R"({"n": 2.9})", 2},
        {R"({"n": -2.9})", -2},
        {R"({"n": 1e3})", 1000},
        {R"({"n": 9007199254740993})", 9007199254740993LL},
        {R"({"n": 1e300})", std::nullopt},
        {R"({"n": -1e19})", std::nullopt},
        {R"({"n": "15"})", 15},
        {R"({"n": "+15"})", 15},
        {R"({"n": "-15"})", -15},
        {R"({"n": " 15"})", std::nullopt},
        {R"({"n": "15 "})", std::nullopt},
        {R"({"n": "1.5"})", std::nullopt},
        {R"({"n": "abc"})", std::nullopt},
        {R"({"n": "+"})", std::nullopt},
        {R"({"n": ""})", std::nullopt},
        {R"({"n": "99999999999999999999"})", std::nullopt},
        {R"({"n": true})", std::nullopt},
        {R"({"n": null})", std::nullopt},
        {R"({"n": [1]})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.json).integer(QStringLiteral("n")), c.expected) << c.json;
}

TEST(MCPArgumentsTest, IntegerTreatsNonFiniteNumbersAsAbsent)
{
    // JSON text cannot carry them, but a value built in memory can.
    const MCPArguments arguments(
        QJsonObject{{QStringLiteral("inf"), qInf()}, {QStringLiteral("nan"), qQNaN()}});
    EXPECT_EQ(arguments.integer(QStringLiteral("inf")), std::nullopt);
    EXPECT_EQ(arguments.integer(QStringLiteral("nan")), std::nullopt);
}

TEST(MCPArgumentsTest, StringIsANonEmptyJSONString)
{
    const MCPArguments arguments =
        parsed(R"({"s": " web ", "empty": "", "number": 3, "flag": false, "list": ["a"]})");
    EXPECT_EQ(arguments.string(QStringLiteral("s")), QStringLiteral(" web "));
    for (const char* name : {"empty", "number", "flag", "list", "absent"})
        EXPECT_EQ(arguments.string(QString::fromLatin1(name)), std::nullopt) << name;
}

TEST(MCPArgumentsTest, StringArrayTakesArraysAndCommaSeparatedText)
{
    struct Case
    {
        const char* json;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {R"({"a": [".env", 3, ".env.local", null]})", QStringList{".env", ".env.local"}},
        {R"({"a": []})", QStringList{}},
        {R"({"a": ".env, .env.local"})", QStringList{".env", ".env.local"}},
        {R"({"a": ",a,,b,"})", QStringList{"a", "b"}},
        {R"({"a": "a, \t ,b"})", QStringList{"a", "", "b"}},
        {R"({"a": ""})", QStringList{}},
        {R"({"a": 5})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.json).stringArray(QStringLiteral("a")), c.expected) << c.json;
}

TEST(MCPArgumentsTest, ErrorDescriptionsAreTheAgentsSentences)
{
    EXPECT_EQ(MCPToolError::missingArgument(QStringLiteral("app")).description(),
              QStringLiteral("Missing required argument 'app'."));
    EXPECT_EQ(
        MCPToolError::invalidArgument(QStringLiteral("file"), QStringLiteral("why")).description(),
        QStringLiteral("Invalid argument 'file': why"));
    EXPECT_EQ(
        MCPToolError::appNotFound(QStringLiteral(" x ")).description(),
        QStringLiteral("No app with id or name ' x '. Use list_apps to see the registered apps."));
    EXPECT_EQ(MCPToolError::unknownTool(QStringLiteral("t")).description(),
              QStringLiteral("Unknown tool 't'."));
    EXPECT_EQ(MCPToolError::notPermitted(QStringLiteral("start_app")).description(),
              QStringLiteral("The tool 'start_app' is not allowed in Orvane Deploy \u203a Settings "
                             "\u203a AI agents."));
}

TEST(MCPArgumentsTest, MaskingReplacesLongerValuesWhole)
{
    EXPECT_EQ(MCPText::mask,
              QString::fromUtf8(
                  "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2"));
    EXPECT_EQ(MCPText::maskText(QStringLiteral("k=abc123456 t=abc12"),
                                {QStringLiteral("abc123456"), QStringLiteral("abc12")}),
              QStringLiteral("k=") + MCPText::mask + QStringLiteral(" t=") + MCPText::mask);
    EXPECT_EQ(MCPText::trimBlanks(QStringLiteral(" \t my app\t ")), QStringLiteral("my app"));
    EXPECT_EQ(MCPText::trimBlanks(QStringLiteral("\nweb\n")), QStringLiteral("\nweb\n"));
    // A character outside the basic plane is never cut in half.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    EXPECT_EQ(MCPText::prefix(QStringLiteral("a") + emoji + QStringLiteral("b"), 2),
              QStringLiteral("a") + emoji);
}
