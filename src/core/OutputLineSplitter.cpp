#include "core/OutputLineSplitter.h"

#include <string.h>

namespace {

constexpr char16_t escape = 27;
constexpr char16_t bell = 7;

// Index just past the scalar that starts at i (a surrogate pair is one scalar).
qsizetype afterScalar(const QString& text, qsizetype i)
{
    if (i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate())
        return i + 2;
    return i + 1;
}

// A control sequence that only sets colours or font styles: parameters and the final "m".
bool isStyleSequence(QStringView sequence)
{
    if (sequence.size() < 3 || sequence.back() != u'm')
        return false;
    for (const QChar c : sequence.sliced(2, sequence.size() - 3)) {
        if ((c < u'0' || c > u'9') && c != u';' && c != u':')
            return false;
    }
    return true;
}

QString removeEscapes(const QString& text, bool keepStyles)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // The text up to the next ESC is copied in one piece.
        qsizetype next = text.indexOf(QChar(escape), i);
        if (next < 0)
            next = size;
        result.append(QStringView(text).sliced(i, next - i));
        i = next;
        if (i >= size)
            break;
        if (i + 1 >= size)
            break; // a lone ESC at the end
        const char16_t kind = text.at(i + 1).unicode();
        if (kind == u'[') {
            // Control sequence: up to and including the final scalar in 64..126.
            const qsizetype start = i;
            bool complete = false;
            i += 2;
            while (i < size) {
                const char16_t c = text.at(i).unicode();
                ++i;
                if (c >= 64 && c <= 126) {
                    complete = true;
                    break;
                }
            }
            const QStringView sequence = QStringView(text).sliced(start, i - start);
            if (keepStyles && complete && isStyleSequence(sequence))
                result.append(sequence);
        } else if (kind == u']') {
            // Operating-system command: up to and including BEL, or ended by ESC and one scalar.
            i += 2;
            while (i < size) {
                const char16_t c = text.at(i).unicode();
                if (c == bell) {
                    ++i;
                    break;
                }
                if (c == escape) {
                    i = i + 1 < size ? afterScalar(text, i + 1) : size;
                    break;
                }
                ++i;
            }
        } else {
            i = afterScalar(text, i + 1);
        }
    }
    return result;
}

} // namespace

QStringList OutputLineSplitter::feed(const char* data, qsizetype size)
{
    QStringList lines;
    // Typical output lines are short; one allocation for the list instead of a string of regrowths.
    lines.reserve(size / 32 + 1);
    const char* const end = data + size;
    const char* start = data;
    // The first newline finishes whatever was pending from earlier reads.
    if (!m_pending.isEmpty()) {
        const void* newline = std::memchr(start, '\n', end - start);
        if (!newline) {
            m_pending.append(start, end - start);
            if (m_pending.size() > maxPending) {
                lines.append(decodeLine(m_pending.constData(), m_pending.size()));
                m_pending.clear();
            }
            return lines;
        }
        const char* lineEnd = static_cast<const char*>(newline);
        m_pending.append(start, lineEnd - start);
        lines.append(decodeLine(m_pending.constData(), m_pending.size()));
        m_pending.clear();
        start = lineEnd + 1;
    }
    // The rest is split straight from the read buffer, without copying it first.
    while (start < end) {
        const void* newline = std::memchr(start, '\n', end - start);
        if (!newline)
            break;
        const char* lineEnd = static_cast<const char*>(newline);
        lines.append(decodeLine(start, lineEnd - start));
        start = lineEnd + 1;
    }
    if (start < end) {
        m_pending.append(start, end - start);
        if (m_pending.size() > maxPending) {
            lines.append(decodeLine(m_pending.constData(), m_pending.size()));
            m_pending.clear();
        }
    }
    return lines;
}

QStringList OutputLineSplitter::finish()
{
    if (m_pending.isEmpty())
        return {};
    QStringList lines{decodeLine(m_pending.constData(), m_pending.size())};
    m_pending.clear();
    return lines;
}

QString OutputLineSplitter::decodeLine(const char* data, qsizetype size)
{
    // CR and ESC are single bytes in UTF-8 and never part of a longer sequence, so they can be
    // looked for before decoding; most lines have neither.
    if (const void* lastReturn = memrchr(data, '\r', size)) {
        const char* const end = data + size;
        data = static_cast<const char*>(lastReturn) + 1;
        size = end - data;
    }
    QString text = QString::fromUtf8(data, size);
    if (std::memchr(data, '\x1b', size))
        text = withOnlyStyleEscapes(text);
    return text;
}

QString OutputLineSplitter::withoutEscapes(const QString& text)
{
    return removeEscapes(text, false);
}

QString OutputLineSplitter::withOnlyStyleEscapes(const QString& text)
{
    return removeEscapes(text, true);
}
