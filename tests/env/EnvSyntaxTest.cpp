#include "env/EnvSyntax.h"

#include <gtest/gtest.h>

namespace {

TEST(EnvSyntax, ValidKeys)
{
    for (const char* key : {"A", "_", "a", "_A1", "A.b-c", "z9_.-"})
        EXPECT_TRUE(isValidKey(QString::fromUtf8(key))) << key;
    for (const char* key : {"", "1A", ".A", "-A", "A B", "A$", "\xC3\x84", "A\xC3\xA9", "A=B"})
        EXPECT_FALSE(isValidKey(QString::fromUtf8(key))) << key;
}

TEST(EnvSyntax, SensitiveKeys)
{
    for (const char* key : {"API_KEY", "MONKEY", "SECRETS_DIR", "db_password", "Token", "PRIVATE_X",
                            "AWS_CREDENTIALS"})
        EXPECT_TRUE(isSensitiveKey(QString::fromUtf8(key))) << key;
    for (const char* key : {"PORT", "HOST", "DATABASE_URL", "KE_Y", ""})
        EXPECT_FALSE(isSensitiveKey(QString::fromUtf8(key))) << key;
}

TEST(EnvSyntax, EncodeValueKeepsThePreferredQuoteWhenItCan)
{
    struct Case
    {
        const char* value;
        EnvQuote preferred;
        EnvQuote quote;
        const char* raw;
    };
    const Case cases[] = {
        {"plain", EnvQuote::none, EnvQuote::none, "plain"},
        {"", EnvQuote::none, EnvQuote::none, ""},
        {"a=b", EnvQuote::none, EnvQuote::none, "a=b"},
        {"\xC3\xA9t\xC3\xA9", EnvQuote::none, EnvQuote::none, "\xC3\xA9t\xC3\xA9"},
        {"a b", EnvQuote::none, EnvQuote::doubleQuote, "a b"},
        {"a\tb", EnvQuote::none, EnvQuote::doubleQuote, "a\tb"},
        {"#x", EnvQuote::none, EnvQuote::doubleQuote, "#x"},
        {"$HOME", EnvQuote::none, EnvQuote::doubleQuote, "$HOME"},
        {"it's", EnvQuote::none, EnvQuote::doubleQuote, "it's"},
        {"a`b", EnvQuote::none, EnvQuote::doubleQuote, "a`b"},
        {"a\\b", EnvQuote::none, EnvQuote::doubleQuote, "a\\\\b"},
        {"a\"b", EnvQuote::none, EnvQuote::doubleQuote, "a\\\"b"},
        {"\\\"", EnvQuote::doubleQuote, EnvQuote::doubleQuote, "\\\\\\\""},
        {"x", EnvQuote::doubleQuote, EnvQuote::doubleQuote, "x"},
        {"a \"b\"", EnvQuote::single, EnvQuote::single, "a \"b\""},
        {"it's", EnvQuote::single, EnvQuote::doubleQuote, "it's"},
        {"a'b", EnvQuote::backtick, EnvQuote::backtick, "a'b"},
        {"a`b", EnvQuote::backtick, EnvQuote::doubleQuote, "a`b"},
    };
    for (const Case& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        const auto encoded = encodeValue(value, c.preferred);
        ASSERT_TRUE(encoded.has_value()) << c.value;
        EXPECT_EQ(encoded->quote, c.quote) << c.value;
        EXPECT_EQ(encoded->rawValue, QString::fromUtf8(c.raw)) << c.value;
        const QString decoded = encoded->quote == EnvQuote::doubleQuote
                                    ? decodeValue(encoded->rawValue)
                                    : encoded->rawValue;
        EXPECT_EQ(decoded, value) << c.value;
    }
}

TEST(EnvSyntax, EncodeValueRefusesEveryLineBreak)
{
    for (const char16_t c : {u'\n', u'\v', u'\f', u'\r', u'\u0085', u'\u2028', u'\u2029'}) {
        const QString value = QStringLiteral("a") + QChar(c) + QStringLiteral("b");
        for (const EnvQuote quote :
             {EnvQuote::none, EnvQuote::single, EnvQuote::doubleQuote, EnvQuote::backtick}) {
            const auto encoded = encodeValue(value, quote);
            ASSERT_FALSE(encoded.has_value());
            EXPECT_EQ(encoded.error(), EnvEditError::multilineValue());
        }
    }
}

TEST(EnvSyntax, DecodeValue)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"a\\nb", "a\nb"},
        {"a\\tb", "a\tb"},
        {"a\\rb", "a\rb"},
        {"\\\"", "\""},
        {"\\\\", "\\"},
        {"\\$x", "$x"},
        {"x\\", "x\\"},
        {"\\\\n", "\\n"},
        {"\\q", "q"},
        {"", ""},
        {"\\\xC3\xA9", "\xC3\xA9"},
        {"\\\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"},
    };
    for (const auto& [raw, value] : cases)
        EXPECT_EQ(decodeValue(QString::fromUtf8(raw)), QString::fromUtf8(value)) << raw;
}

} // namespace
