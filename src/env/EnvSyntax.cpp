#include "env/EnvSyntax.h"

#include <array>

namespace {

constexpr bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QString doubleEscaped(const QString& value)
{
    QString raw;
    raw.reserve(value.size() + 8);
    for (const QChar c : value) {
        if (c == u'\\' || c == u'"')
            raw += u'\\';
        raw += c;
    }
    return raw;
}

} // namespace

QChar quoteCharacter(EnvQuote quote)
{
    switch (quote) {
    case EnvQuote::none:
        return {};
    case EnvQuote::single:
        return u'\'';
    case EnvQuote::doubleQuote:
        return u'"';
    case EnvQuote::backtick:
        return u'`';
    }
    return {};
}

bool isValidKey(QStringView name)
{
    if (name.isEmpty() || !(isAsciiLetter(name.front()) || name.front() == u'_'))
        return false;
    // Every line of a large file comes here: a table lookup per character keeps it cheap.
    static constexpr auto keyCharacters = [] {
        std::array<bool, 128> table{};
        for (char16_t c = 0; c < 128; ++c)
            table[c] = isAsciiLetter(QChar(c)) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.'
                       || c == u'-';
        return table;
    }();
    for (const QChar c : name) {
        if (c.unicode() >= keyCharacters.size() || !keyCharacters[c.unicode()])
            return false;
    }
    return true;
}

bool isSensitiveKey(QStringView name)
{
    const QString upper = name.toString().toUpper();
    for (const char* word : {"SECRET", "TOKEN", "PASSWORD", "KEY", "PRIVATE", "CREDENTIAL"}) {
        if (upper.contains(QLatin1StringView(word)))
            return true;
    }
    return false;
}

std::expected<EncodedEnvValue, EnvEditError> encodeValue(const QString& value, EnvQuote preferred)
{
    for (const QChar c : value) {
        if (isLineBreak(c))
            return std::unexpected(EnvEditError::multilineValue());
    }
    switch (preferred) {
    case EnvQuote::single:
    case EnvQuote::backtick:
        if (!value.contains(quoteCharacter(preferred)))
            return EncodedEnvValue{preferred, value};
        break;
    case EnvQuote::none: {
        static const QString needsQuotes = QStringLiteral(" \t#\"'`$\\");
        bool plain = true;
        for (const QChar c : value) {
            if (needsQuotes.contains(c)) {
                plain = false;
                break;
            }
        }
        if (plain)
            return EncodedEnvValue{EnvQuote::none, value};
        break;
    }
    case EnvQuote::doubleQuote:
        break;
    }
    return EncodedEnvValue{EnvQuote::doubleQuote, doubleEscaped(value)};
}

qsizetype findClosingQuote(QStringView text, qsizetype from, EnvQuote quote)
{
    if (quote != EnvQuote::doubleQuote)
        return text.indexOf(quoteCharacter(quote), from);
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == u'"')
            return i;
    }
    return -1;
}

QString decodeValue(QStringView rawValue)
{
    if (!rawValue.contains(u'\\'))
        return rawValue.toString();
    QString value;
    value.reserve(rawValue.size());
    for (qsizetype i = 0; i < rawValue.size(); ++i) {
        const QChar c = rawValue[i];
        if (c != u'\\' || i + 1 == rawValue.size()) {
            value += c;
            continue;
        }
        const QChar next = rawValue[++i];
        if (next == u'n')
            value += u'\n';
        else if (next == u't')
            value += u'\t';
        else if (next == u'r')
            value += u'\r';
        else
            value += next;
    }
    return value;
}
