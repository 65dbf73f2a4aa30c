#include "core/OutputBatch.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr char16_t escape = 27;
constexpr char16_t bell = 7;

char16_t unit(char byte)
{
    return static_cast<unsigned char>(byte);
}

char16_t unit(char16_t codeUnit)
{
    return codeUnit;
}

// Index just past the scalar that starts at i: every byte of ASCII text is one scalar, and so is
// a UTF-16 surrogate pair.
qsizetype afterScalar(const char*, qsizetype, qsizetype i)
{
    return i + 1;
}

qsizetype afterScalar(const char16_t* text, qsizetype size, qsizetype i)
{
    if (i + 1 < size && QChar::isHighSurrogate(text[i]) && QChar::isLowSurrogate(text[i + 1]))
        return i + 2;
    return i + 1;
}

// Index just past the escape sequence whose ESC is at `at`. Works on scalars, so ASCII bytes
// and decoded UTF-16 lose exactly the same sequences.
template<typename Unit>
qsizetype afterEscape(const Unit* text, qsizetype size, qsizetype at)
{
    if (at + 1 >= size)
        return size; // a lone ESC at the end
    const char16_t kind = unit(text[at + 1]);
    qsizetype i = at + 2;
    if (kind == u'[') {
        // Control sequence: up to and including the final scalar in 64..126.
        while (i < size) {
            const char16_t final = unit(text[i++]);
            if (final >= 64 && final <= 126)
                break;
        }
        return i;
    }
    if (kind == u']') {
        // Operating-system command: up to and including BEL, or ended by ESC and one scalar.
        for (; i < size; ++i) {
            if (unit(text[i]) == bell)
                return i + 1;
            if (unit(text[i]) == escape)
                return i + 1 < size ? afterScalar(text, size, i + 1) : size;
        }
        return size;
    }
    return afterScalar(text, size, at + 1);
}

qsizetype findEscape(const char* text, qsizetype from, qsizetype size)
{
    const void* found = std::memchr(text + from, escape, static_cast<size_t>(size - from));
    return found ? static_cast<const char*>(found) - text : size;
}

qsizetype findEscape(const char16_t* text, qsizetype from, qsizetype size)
{
    const qsizetype at = QStringView(text + from, size - from).indexOf(QChar(escape));
    return at < 0 ? size : from + at;
}

void appendRun(QString& to, const char* text, qsizetype size)
{
    to.append(QLatin1StringView(text, size));
}

void appendRun(QString& to, const char16_t* text, qsizetype size)
{
    to.append(QStringView(text, size));
}

// A control sequence that only sets colours or font styles: ESC, "[", parameters of digits, ";"
// and ":", and the final "m". A cut-off sequence never ends in "m", which would have been its
// final.
template<typename Unit>
bool isStyleSequence(const Unit* text, qsizetype at, qsizetype end)
{
    if (end - at < 3 || unit(text[at + 1]) != u'[' || unit(text[end - 1]) != u'm')
        return false;
    for (qsizetype i = at + 2; i < end - 1; ++i) {
        const char16_t c = unit(text[i]);
        if ((c < u'0' || c > u'9') && c != u';' && c != u':')
            return false;
    }
    return true;
}

// One walk over the line's escape sequences makes both forms: the plain text loses all of them,
// the styled text keeps the style sequences and exists only once the first of them turns up. The
// text between sequences goes over in runs, each widened or copied in one call.
template<typename Unit>
OutputBatch::Decoded withoutEscapes(const Unit* text, qsizetype size)
{
    OutputBatch::Decoded result;
    result.text.reserve(size);
    bool styled = false;
    for (qsizetype i = 0; i < size;) {
        const qsizetype at = findEscape(text, i, size);
        appendRun(result.text, text + i, at - i);
        if (styled)
            appendRun(result.styledText, text + i, at - i);
        if (at == size)
            break;
        i = afterEscape(text, size, at);
        if (isStyleSequence(text, at, i)) {
            if (!styled) {
                styled = true;
                result.styledText.reserve(size);
                result.styledText.append(result.text);
            }
            appendRun(result.styledText, text + at, i - at);
        }
    }
    return result;
}

// What the scan saw spares the decoder its own look: ASCII text is widened without the UTF-8
// decoder, and a line without ESC is taken as it is.
OutputBatch::Decoded decode(const char* data, qsizetype size, bool hasEscape, bool nonASCII)
{
    if (!nonASCII) {
        if (!hasEscape)
            return {QString::fromLatin1(data, size), {}};
        return withoutEscapes(data, size);
    }
    QString text = QString::fromUtf8(data, size);
    if (!hasEscape) {
        // The decoder makes room for a code unit per byte; a line of characters of two bytes and
        // more would keep up to three times the memory it needs for as long as the log keeps it.
        if (text.capacity() - text.size() > text.size() / 4)
            text.squeeze();
        return {std::move(text), {}};
    }
    return withoutEscapes(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

} // namespace

QByteArray OutputBatch::Pool::takeBytes()
{
    std::lock_guard lock(m_mutex);
    if (m_bytes.empty())
        return {};
    QByteArray bytes = std::move(m_bytes.back());
    m_bytes.pop_back();
    return bytes;
}

std::vector<OutputBatch::Line> OutputBatch::Pool::takeLines()
{
    std::lock_guard lock(m_mutex);
    if (m_lines.empty())
        return {};
    std::vector<Line> lines = std::move(m_lines.back());
    m_lines.pop_back();
    return lines;
}

void OutputBatch::Pool::giveBack(QByteArray bytes, std::vector<Line> lines)
{
    // Emptied, they keep their capacity.
    bytes.truncate(0);
    lines.clear();
    std::lock_guard lock(m_mutex);
    if (m_bytes.size() < kept && bytes.capacity() > 0)
        m_bytes.push_back(std::move(bytes));
    if (m_lines.size() < kept && lines.capacity() > 0)
        m_lines.push_back(std::move(lines));
}

OutputBatch::OutputBatch(QByteArray bytes, std::vector<Line> lines, std::shared_ptr<Pool> pool)
    : m_bytes(std::move(bytes))
    , m_lines(std::move(lines))
    , m_pool(std::move(pool))
{}

OutputBatch::~OutputBatch()
{
    giveBack();
}

OutputBatch::OutputBatch(OutputBatch&& other) noexcept
    : m_bytes(std::move(other.m_bytes))
    , m_lines(std::move(other.m_lines))
    , m_first(std::exchange(other.m_first, 0))
    , m_pool(std::move(other.m_pool))
{}

OutputBatch& OutputBatch::operator=(OutputBatch&& other) noexcept
{
    if (this != &other) {
        giveBack();
        m_bytes = std::move(other.m_bytes);
        m_lines = std::move(other.m_lines);
        m_first = std::exchange(other.m_first, 0);
        m_pool = std::move(other.m_pool);
    }
    return *this;
}

void OutputBatch::giveBack()
{
    if (m_pool)
        m_pool->giveBack(std::move(m_bytes), std::move(m_lines));
}

OutputBatch::Decoded OutputBatch::decoded(qsizetype i) const
{
    const Line& line = m_lines[static_cast<size_t>(m_first + i)];
    return decode(m_bytes.constData() + line.begin, line.end - line.begin, line.escape,
                  line.nonASCII);
}

QString OutputBatch::text(qsizetype i) const
{
    return decoded(i).text;
}

QStringList OutputBatch::texts() const
{
    QStringList result;
    result.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        result.append(text(i));
    return result;
}

void OutputBatch::dropFront(qsizetype count)
{
    m_first += std::clamp<qsizetype>(count, 0, size());
}
