#include "env/EnvDocument.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <vector>

namespace {

constexpr QChar byteOrderMark(0xFEFF);

// A physical line: [begin, begin + size) of the document's text, and its terminator.
struct PhysicalLine
{
    qsizetype begin;
    qsizetype size;
    EnvLineEnding ending;
};

std::vector<PhysicalLine> splitPhysicalLines(QStringView text, qsizetype start)
{
    std::vector<PhysicalLine> lines;
    lines.reserve(static_cast<size_t>(text.count(u'\n')) + 1);
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0) {
            lines.push_back({start, text.size() - start, EnvLineEnding::none});
            break;
        }
        if (lf > start && text[lf - 1] == u'\r')
            lines.push_back({start, lf - 1 - start, EnvLineEnding::crlf});
        else
            lines.push_back({start, lf - start, EnvLineEnding::lf});
        start = lf + 1;
    }
    return lines;
}

// Tab and the Unicode space separators; line breaks are not trimmed.
bool isTrimmable(QChar c)
{
    if (c.unicode() < 0x80)
        return c == u' ' || c == u'\t';
    return c.category() == QChar::Separator_Space;
}

// The first line after a given one that closes a quote of each kind. Lines are examined at
// most once per kind, so a file full of unclosed quotes still parses in linear time.
class ClosingLineFinder
{
public:
    ClosingLineFinder(QStringView text, const std::vector<PhysicalLine>& lines)
        : m_text(text)
        , m_lines(lines)
    {
        m_next.fill(-1);
    }

    // The first line after `after` holding the closing quote; the line count when none does.
    qsizetype after(qsizetype after, EnvQuote quote)
    {
        qsizetype& next = m_next[static_cast<size_t>(quote)];
        if (next > after)
            return next;
        next = after + 1;
        const auto count = static_cast<qsizetype>(m_lines.size());
        while (next < count) {
            const PhysicalLine& line = m_lines[static_cast<size_t>(next)];
            if (findClosingQuote(m_text.sliced(line.begin, line.size), 0, quote) >= 0)
                break;
            ++next;
        }
        return next;
    }

private:
    QStringView m_text;
    const std::vector<PhysicalLine>& m_lines;
    std::array<qsizetype, 4> m_next;
};

EnvMultiline joinMultiline(const QString& text, const EnvEntry& open,
                           const std::vector<PhysicalLine>& physical, size_t first, size_t last)
{
    const auto lineView = [&](size_t k) {
        return QStringView(text).sliced(physical[k].begin, physical[k].size);
    };
    const EnvQuote quote = open.quote();
    const qsizetype closing = findClosingQuote(lineView(last), 0, quote);
    const qsizetype end = physical[last].begin + physical[last].size;

    EnvMultiline multiline;
    multiline.key = open.key();
    multiline.physicalLineCount = static_cast<qsizetype>(last - first + 1);
    // The lines as read are one stretch of the file, terminators included.
    multiline.text = EnvText(text, physical[first].begin, end - physical[first].begin);
    QString joined = open.rawValue();
    joined.reserve(end - physical[first].begin);
    for (size_t k = first + 1; k <= last; ++k) {
        joined += u'\n';
        joined += k == last ? lineView(k).first(closing) : lineView(k);
    }
    multiline.value = quote == EnvQuote::doubleQuote ? decodeValue(joined) : joined;
    return multiline;
}

EnvLine classify(const QString& source, const PhysicalLine& physical)
{
    const EnvText text(source, physical.begin, physical.size);
    const QStringView view = text.view();
    qsizetype first = 0;
    while (first < view.size() && isTrimmable(view[first]))
        ++first;
    if (first == view.size())
        return EnvBlank{text};
    if (view[first] == u'#')
        return EnvComment{text};
    if (std::optional<EnvEntry> entry = EnvEntry::parse(text))
        return std::move(*entry);
    return EnvUnparsed{text};
}

} // namespace

std::optional<QStringView> lineKey(const EnvLine& line)
{
    if (const auto* entry = std::get_if<EnvEntry>(&line))
        return entry->keyView();
    if (const auto* multiline = std::get_if<EnvMultiline>(&line))
        return QStringView(multiline->key);
    return std::nullopt;
}

EnvDocument EnvDocument::parse(const QString& text)
{
    EnvDocument document;
    document.m_hasBOM = text.startsWith(byteOrderMark);
    const std::vector<PhysicalLine> physical = splitPhysicalLines(text, document.m_hasBOM ? 1 : 0);
    for (const PhysicalLine& line : physical) {
        if (line.ending != EnvLineEnding::none) {
            document.m_lineEnding = line.ending;
            break;
        }
    }

    ClosingLineFinder closingLines(text, physical);
    const size_t count = physical.size();
    document.m_lines.reserve(static_cast<qsizetype>(count));
    for (size_t i = 0; i < count; ++i) {
        EnvLine content = classify(text, physical[i]);
        if (const auto* entry = std::get_if<EnvEntry>(&content); entry && entry->isOpen()) {
            const auto last = static_cast<size_t>(
                closingLines.after(static_cast<qsizetype>(i), entry->quote()));
            if (last < count) {
                document.m_lines.emplaceBack(joinMultiline(text, *entry, physical, i, last),
                                             physical[last].ending);
                i = last;
                continue;
            }
        }
        document.m_lines.emplaceBack(std::move(content), physical[i].ending);
    }
    return document;
}

std::expected<EnvDocument, EnvEditError> EnvDocument::parseData(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end is an error, not something to wait for.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                       | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::unexpected(EnvEditError::notUTF8());
    return parse(text);
}

QString EnvDocument::render() const
{
    qsizetype size = m_hasBOM ? 1 : 0;
    for (const Line& line : m_lines)
        size += lineText(line.content).size() + 2;
    QString text;
    text.reserve(size);
    if (m_hasBOM)
        text += byteOrderMark;
    for (const Line& line : m_lines) {
        text += lineText(line.content);
        text += lineEndingText(line.lineEnding);
    }
    return text;
}

QByteArray EnvDocument::renderData() const
{
    // Encodes line by line straight into the result, without a full UTF-16 copy in between.
    // The buffer is sized for the worst case; pages that are never written cost nothing.
    qsizetype units = m_hasBOM ? 1 : 0;
    for (const Line& line : m_lines)
        units += lineText(line.content).size() + 2;
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes(encoder.requiredSpace(units), Qt::Uninitialized);
    char* out = bytes.data();
    if (m_hasBOM)
        out = encoder.appendToBuffer(out, QStringView(&byteOrderMark, 1));
    for (const Line& line : m_lines) {
        out = encoder.appendToBuffer(out, lineText(line.content));
        const QStringView ending = lineEndingText(line.lineEnding);
        for (const QChar c : ending)
            *out++ = static_cast<char>(c.unicode());
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QMap<QString, QString> EnvDocument::values() const
{
    QMap<QString, QString> values;
    for (const Line& line : m_lines) {
        if (const auto* entry = std::get_if<EnvEntry>(&line.content)) {
            const QString key = entry->key();
            if (!values.contains(key))
                values.insert(key, entry->value());
        } else if (const auto* multiline = std::get_if<EnvMultiline>(&line.content)) {
            if (!values.contains(multiline->key))
                values.insert(multiline->key, multiline->value);
        }
    }
    return values;
}

std::expected<void, EnvEditError> EnvDocument::setValue(qsizetype index, const QString& value)
{
    if (index < 0 || index >= m_lines.size())
        return std::unexpected(EnvEditError::lineOutOfRange(index));
    const auto* entry = std::get_if<EnvEntry>(&m_lines.at(index).content);
    if (!entry)
        return std::unexpected(EnvEditError::notEditable(index));
    if (entry->value() == value)
        return {};
    auto encoded = encodeValue(value, entry->quote());
    if (!encoded)
        return std::unexpected(encoded.error());
    // An unquoted value followed directly by a "#" would swallow the comment when read back:
    // quoting it keeps value and comment apart.
    if (encoded->quote == EnvQuote::none && !encoded->rawValue.isEmpty()
        && entry->trailing().startsWith(u'#'))
        encoded = encodeValue(value, EnvQuote::doubleQuote);
    EnvEntry changed = entry->withValue(*encoded);
    m_lines[index].content = std::move(changed);
    return {};
}

std::expected<void, EnvEditError> EnvDocument::addVariable(const QString& key, const QString& value)
{
    if (!isValidKey(key))
        return std::unexpected(EnvEditError::invalidKey(key));
    if (firstIndex(key))
        return std::unexpected(EnvEditError::duplicateKey(key));
    const auto encoded = encodeValue(value, EnvQuote::none);
    if (!encoded)
        return std::unexpected(encoded.error());

    QString exportPrefix;
    QString separator = QStringLiteral("=");
    for (const Line& line : std::as_const(m_lines)) {
        if (const auto* entry = std::get_if<EnvEntry>(&line.content)) {
            exportPrefix = entry->exportPrefix();
            separator = entry->separator();
            break;
        }
    }
    Line added{EnvEntry({}, exportPrefix, key, separator, encoded->quote, encoded->rawValue, {}),
               m_lineEnding};
    if (!m_lines.isEmpty() && m_lines.constLast().lineEnding == EnvLineEnding::none) {
        m_lines.last().lineEnding = m_lineEnding;
        added.lineEnding = EnvLineEnding::none;
    }
    m_lines.append(std::move(added));
    return {};
}

std::expected<void, EnvEditError> EnvDocument::removeEntry(qsizetype index)
{
    if (index < 0 || index >= m_lines.size())
        return std::unexpected(EnvEditError::lineOutOfRange(index));
    if (!std::holds_alternative<EnvEntry>(m_lines.at(index).content))
        return std::unexpected(EnvEditError::notEditable(index));
    const bool endedWithoutNewline = m_lines.at(index).lineEnding == EnvLineEnding::none;
    m_lines.removeAt(index);
    if (endedWithoutNewline && index > 0)
        m_lines.last().lineEnding = EnvLineEnding::none;
    return {};
}

std::optional<qsizetype> EnvDocument::firstIndex(QStringView key) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (const auto lineKeyView = lineKey(m_lines.at(i).content); lineKeyView && *lineKeyView == key)
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> EnvDocument::duplicateOf(qsizetype index) const
{
    if (index < 0 || index >= m_lines.size())
        return std::nullopt;
    const auto key = lineKey(m_lines.at(index).content);
    if (!key)
        return std::nullopt;
    const auto first = firstIndex(*key);
    if (first && *first != index)
        return first;
    return std::nullopt;
}

qsizetype EnvDocument::physicalLineNumber(qsizetype index) const
{
    qsizetype number = 1;
    const qsizetype end = std::min(index, m_lines.size());
    for (qsizetype i = 0; i < end; ++i) {
        const auto* multiline = std::get_if<EnvMultiline>(&m_lines.at(i).content);
        number += multiline ? multiline->physicalLineCount : 1;
    }
    return number;
}
