#include "env/EnvDocument.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr QChar byteOrderMark(0xFEFF);

// Advice to the kernel about a large buffer that is written right after it is allocated. Where
// each first touch of a page traps into the kernel (or, in a virtual machine, the hypervisor),
// faulting in a multi-megabyte buffer page by page costs several times the work of filling it:
// huge pages where the system offers them on request, and, for a range about to be written in
// full, one call that maps it all. Advice only: when the kernel declines, the pages are faulted
// in as they are touched, with the same result.
void adviseLargeWrite(void* data, qsizetype bytes, bool populate)
{
    constexpr std::uintptr_t smallest = 256 * 1024;
    constexpr std::uintptr_t hugePage = 2 * 1024 * 1024;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto roundUp = [](std::uintptr_t address, std::uintptr_t unit) {
        return (address + unit - 1) & ~(unit - 1);
    };
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = start + static_cast<std::uintptr_t>(bytes);
    if (bytes < 0 || end - start < smallest)
        return;
    const std::uintptr_t hugeStart = roundUp(start, hugePage);
    const std::uintptr_t hugeEnd = end & ~(hugePage - 1);
    if (hugeStart < hugeEnd)
        ::madvise(reinterpret_cast<void*>(hugeStart), hugeEnd - hugeStart, MADV_HUGEPAGE);
    const std::uintptr_t pagesStart = roundUp(start, page);
    const std::uintptr_t pagesEnd = end & ~(page - 1);
    if (populate && pagesStart < pagesEnd)
        ::madvise(reinterpret_cast<void*>(pagesStart), pagesEnd - pagesStart, MADV_POPULATE_WRITE);
}

// The number of physical lines, for reserving them: line feeds, plus a last line without one.
qsizetype countPhysicalLines(QStringView text)
{
    qsizetype feeds = 0;
    for (const QChar c : text)
        feeds += c == u'\n';
    return feeds + (text.isEmpty() || text.back() == u'\n' ? 0 : 1);
}

// A physical line: its text is [begin, end) of the document's text, followed by its
// terminator; the next line starts at `next`.
struct PhysicalLine
{
    qsizetype begin;
    qsizetype end;
    qsizetype next;
    EnvLineEnding ending;
};

// The physical line that starts at `begin`, before the end of the text.
PhysicalLine physicalLineAt(QStringView text, qsizetype begin)
{
    const qsizetype lf = text.indexOf(u'\n', begin);
    if (lf < 0)
        return {begin, text.size(), text.size(), EnvLineEnding::none};
    if (lf > begin && text[lf - 1] == u'\r')
        return {begin, lf - 1, lf + 1, EnvLineEnding::crlf};
    return {begin, lf, lf + 1, EnvLineEnding::lf};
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
    explicit ClosingLineFinder(QStringView text)
        : m_text(text)
    {
        m_next.fill(-1);
    }

    // The start of the first line from `from` on (a line start) that holds the closing quote;
    // the end of the text when none does.
    qsizetype from(qsizetype from, EnvQuote quote)
    {
        qsizetype& next = m_next[static_cast<size_t>(quote)];
        if (next >= from)
            return next;
        next = from;
        while (next < m_text.size()) {
            const PhysicalLine line = physicalLineAt(m_text, next);
            if (findClosingQuote(m_text.sliced(line.begin, line.end - line.begin), 0, quote) >= 0)
                break;
            next = line.next;
        }
        return next;
    }

private:
    QStringView m_text;
    std::array<qsizetype, 4> m_next;
};

EnvMultiline joinMultiline(const EnvText& whole, const EnvEntry& open, const PhysicalLine& first,
                           const PhysicalLine& last)
{
    const QStringView text = whole.view();
    const EnvQuote quote = open.quote();
    const QStringView lastText = text.sliced(last.begin, last.end - last.begin);

    EnvMultiline multiline;
    multiline.key = open.key();
    // The lines as read are one stretch of the file, terminators included.
    multiline.text = whole.sliced(first.begin, last.end - first.begin);
    QString joined = open.rawValue();
    joined.reserve(last.end - first.begin);
    qsizetype count = 1;
    for (qsizetype begin = first.next; begin < last.begin; ++count) {
        const PhysicalLine line = physicalLineAt(text, begin);
        joined += u'\n';
        joined += text.sliced(line.begin, line.end - line.begin);
        begin = line.next;
    }
    joined += u'\n';
    joined += lastText.first(findClosingQuote(lastText, 0, quote));
    multiline.physicalLineCount = count + 1;
    multiline.value = quote == EnvQuote::doubleQuote ? decodeValue(joined) : joined;
    return multiline;
}

EnvLine classify(const EnvText& whole, const PhysicalLine& line)
{
    const QStringView view = whole.view().sliced(line.begin, line.end - line.begin);
    qsizetype first = 0;
    while (first < view.size() && isTrimmable(view[first]))
        ++first;
    const auto text = [&] { return whole.sliced(line.begin, view.size()); };
    if (first == view.size())
        return EnvBlank{text()};
    if (view[first] == u'#')
        return EnvComment{text()};
    if (std::optional<EnvEntry> entry = EnvEntry::parse(text()))
        return std::move(*entry);
    return EnvUnparsed{text()};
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
    const qsizetype start = document.m_hasBOM ? 1 : 0;
    // Only the last line can lack a terminator: the first line's is the first there is.
    if (start < text.size()) {
        const EnvLineEnding first = physicalLineAt(text, start).ending;
        if (first != EnvLineEnding::none)
            document.m_lineEnding = first;
    }

    const qsizetype capacity = countPhysicalLines(QStringView(text).sliced(start));
    document.m_lines.reserve(capacity);
    adviseLargeWrite(document.m_lines.data(), capacity * static_cast<qsizetype>(sizeof(Line)),
                     true);

    // One shared buffer for all the lines; the lines are found and classified in one pass.
    const EnvText whole(text);
    ClosingLineFinder closingLines(text);
    qsizetype begin = start;
    while (begin < text.size()) {
        const PhysicalLine line = physicalLineAt(text, begin);
        EnvLine content = classify(whole, line);
        if (const auto* entry = std::get_if<EnvEntry>(&content); entry && entry->isOpen()) {
            const qsizetype closing = closingLines.from(line.next, entry->quote());
            if (closing < text.size()) {
                const PhysicalLine last = physicalLineAt(text, closing);
                document.m_lines.emplaceBack(joinMultiline(whole, *entry, line, last), last.ending);
                begin = last.next;
                continue;
            }
        }
        document.m_lines.emplaceBack(std::move(content), line.ending);
        begin = line.next;
    }
    return document;
}

std::expected<EnvDocument, EnvEditError> EnvDocument::parseData(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end is an error, not something to wait for.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                       | QStringConverter::Flag::ConvertInitialBom);
    // Decoded straight into a buffer that is mapped in one go: a plain .env file is mostly
    // ASCII, which fills all of it.
    QString text(decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    adviseLargeWrite(text.data(), text.size() * static_cast<qsizetype>(sizeof(QChar)), true);
    const QChar* end = decoder.appendToBuffer(text.data(), bytes);
    if (decoder.hasError())
        return std::unexpected(EnvEditError::notUTF8());
    text.truncate(end - text.constData());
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
    // The buffer is sized for the worst case; pages that are never written cost nothing, and the
    // others are asked for as huge pages.
    qsizetype units = m_hasBOM ? 1 : 0;
    for (const Line& line : m_lines)
        units += lineText(line.content).size() + 2;
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes(encoder.requiredSpace(units), Qt::Uninitialized);
    adviseLargeWrite(bytes.data(), bytes.size(), false);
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
    const auto encoded = encodeValue(value, entry->quote());
    if (!encoded)
        return std::unexpected(encoded.error());
    EnvEntry changed = entry->withValue(*encoded);
    detachLines();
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
    detachLines();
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
    detachLines();
    m_lines.removeAt(index);
    if (endedWithoutNewline && index > 0)
        m_lines.last().lineEnding = EnvLineEnding::none;
    return {};
}

void EnvDocument::detachLines()
{
    if (m_lines.isDetached())
        return;
    QList<Line> own;
    own.reserve(m_lines.size() + 1);
    adviseLargeWrite(own.data(), own.capacity() * static_cast<qsizetype>(sizeof(Line)), true);
    own.append(m_lines);
    m_lines = std::move(own);
}

std::optional<qsizetype> EnvDocument::firstIndex(QStringView key) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (const auto lineKeyView = lineKey(m_lines.at(i).content);
            lineKeyView && *lineKeyView == key)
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
