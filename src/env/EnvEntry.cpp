#include "env/EnvEntry.h"

#include <limits>

namespace {

EnvQuote quoteOf(QChar c)
{
    switch (c.unicode()) {
    case u'\'':
        return EnvQuote::single;
    case u'"':
        return EnvQuote::doubleQuote;
    case u'`':
        return EnvQuote::backtick;
    default:
        return EnvQuote::none;
    }
}

qsizetype skipBlanks(QStringView text, qsizetype from)
{
    while (from < text.size() && isEnvBlank(text[from]))
        ++from;
    return from;
}

} // namespace

EnvEntry::EnvEntry(QStringView indent, QStringView exportPrefix, QStringView key,
                   QStringView separator, EnvQuote quote, QStringView rawValue,
                   QStringView trailing)
    : m_quote(quote)
{
    const QChar quoteChar = quoteCharacter(quote);
    const qsizetype quoteWidth = quote == EnvQuote::none ? 0 : 1;
    QString text;
    text.reserve(indent.size() + exportPrefix.size() + key.size() + separator.size()
                 + rawValue.size() + trailing.size() + 2 * quoteWidth);
    text += indent;
    m_exportStart = text.size();
    text += exportPrefix;
    m_keyStart = text.size();
    text += key;
    m_keyEnd = text.size();
    text += separator;
    m_separatorEnd = text.size();
    if (quoteWidth)
        text += quoteChar;
    m_valueStart = text.size();
    text += rawValue;
    m_valueEnd = text.size();
    if (quoteWidth)
        text += quoteChar;
    m_trailingStart = text.size();
    text += trailing;
    m_text = EnvText(std::move(text));
}

std::optional<EnvEntry> EnvEntry::parse(EnvText text)
{
    const QStringView line = text.view();
    const qsizetype size = line.size();
    if (size > std::numeric_limits<qint32>::max())
        return std::nullopt;
    EnvEntry entry;
    entry.m_exportStart = skipBlanks(line, 0);
    entry.m_keyStart = entry.m_exportStart;
    // The "=" found from the indentation on is also the one after an "export " prefix, which
    // holds none.
    const qsizetype equals = line.indexOf(u'=', entry.m_exportStart);
    if (equals < 0)
        return std::nullopt;
    constexpr QStringView exportWord = u"export";
    if (equals > entry.m_exportStart + exportWord.size()
        && line.sliced(entry.m_exportStart, exportWord.size()) == exportWord
        && isEnvBlank(line[entry.m_exportStart + exportWord.size()]))
        entry.m_keyStart = skipBlanks(line, entry.m_exportStart + exportWord.size());

    entry.m_keyEnd = equals;
    while (entry.m_keyEnd > entry.m_keyStart && isEnvBlank(line[entry.m_keyEnd - 1]))
        --entry.m_keyEnd;
    if (!isValidKey(line.sliced(entry.m_keyStart, entry.m_keyEnd - entry.m_keyStart)))
        return std::nullopt;
    entry.m_separatorEnd = skipBlanks(line, equals + 1);

    const qsizetype valueText = entry.m_separatorEnd;
    entry.m_quote = valueText < size ? quoteOf(line[valueText]) : EnvQuote::none;
    if (entry.m_quote != EnvQuote::none) {
        entry.m_valueStart = valueText + 1;
        const qsizetype closing = findClosingQuote(line, entry.m_valueStart, entry.m_quote);
        entry.m_open = closing < 0;
        entry.m_valueEnd = entry.m_open ? size : closing;
        entry.m_trailingStart = entry.m_open ? size : closing + 1;
    } else {
        // An inline comment starts at a "#" that opens the value or follows a blank; a "#"
        // inside a word belongs to the value.
        qsizetype commentStart = size;
        for (qsizetype i = valueText; i < size; ++i) {
            if (line[i] == u'#' && (i == valueText || isEnvBlank(line[i - 1]))) {
                commentStart = i;
                break;
            }
        }
        entry.m_valueStart = valueText;
        entry.m_valueEnd = commentStart;
        while (entry.m_valueEnd > valueText && isEnvBlank(line[entry.m_valueEnd - 1]))
            --entry.m_valueEnd;
        entry.m_trailingStart = entry.m_valueEnd;
    }
    entry.m_text = std::move(text);
    entry.m_original = true;
    return entry;
}

std::optional<QString> EnvEntry::originalText() const
{
    if (!m_original)
        return std::nullopt;
    return m_text.toString();
}

QString EnvEntry::value() const
{
    const QStringView raw = m_text.view().sliced(m_valueStart, m_valueEnd - m_valueStart);
    return m_quote == EnvQuote::doubleQuote ? decodeValue(raw) : raw.toString();
}

EnvEntry EnvEntry::withValue(const EncodedEnvValue& value) const
{
    const QStringView text = m_text.view();
    QString trailing = text.sliced(m_trailingStart).toString();
    // A comment written right after a value (‹A=#c› once it gets a value, ‹A="x"#c›) is part of
    // the value for a shell, which reads ‹A="v"#c› as ‹v#c›: white space between them keeps the
    // comment a comment for every reader.
    if (trailing.startsWith(u'#') && (value.quote != EnvQuote::none || !value.rawValue.isEmpty()))
        trailing.prepend(u' ');
    return EnvEntry(
        text.sliced(0, m_exportStart), text.sliced(m_exportStart, m_keyStart - m_exportStart),
        text.sliced(m_keyStart, m_keyEnd - m_keyStart),
        text.sliced(m_keyEnd, m_separatorEnd - m_keyEnd), value.quote, value.rawValue, trailing);
}
