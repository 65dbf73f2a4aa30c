#pragma once

#include "env/EnvEditError.h"

#include <QString>
#include <QStringView>

#include <expected>

// How a value is quoted in a .env line.
enum class EnvQuote : quint8
{
    none,
    single,
    doubleQuote,
    backtick
};

// The quote character of a quoted value; a null QChar for none.
[[nodiscard]] QChar quoteCharacter(EnvQuote quote);

// A value as it is written in a line: its quote and the text between the quotes.
struct EncodedEnvValue
{
    EnvQuote quote = EnvQuote::none;
    QString rawValue;

    bool operator==(const EncodedEnvValue&) const = default;
};

// A name made of ASCII letters, digits, "_", "." and "-", starting with a letter or "_".
[[nodiscard]] bool isValidKey(QStringView name);

// Names whose values are kept out of sight: they contain SECRET, TOKEN, PASSWORD, KEY, PRIVATE
// or CREDENTIAL in any case.
[[nodiscard]] bool isSensitiveKey(QStringView name);

// Chooses how to write a value, keeping the preferred quote when the value allows it. A value
// with a line break cannot be written on one line and fails with multilineValue.
[[nodiscard]] std::expected<EncodedEnvValue, EnvEditError> encodeValue(const QString& value,
                                                                       EnvQuote preferred);

// The value of a double-quoted raw value: \n, \t and \r are control characters, a backslash
// before anything else stands for that character, a final lone backslash stays.
[[nodiscard]] QString decodeValue(QStringView rawValue);

// Position of the quote character that closes a value opened before `from`, or -1. Single
// quotes and backticks close at their next occurrence; inside double quotes a backslash escapes
// the character after it, whatever it is.
[[nodiscard]] qsizetype findClosingQuote(QStringView text, qsizetype from, EnvQuote quote);

// Space and tab: the only whitespace of the entry grammar.
[[nodiscard]] inline bool isEnvBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}
