#include "core/OutputLineSplitter.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The scan looks at this many bytes at once and at each special byte among them.
constexpr qsizetype chunkSize = 64;

// LF, CR, ESC and the bytes of 0x80 and more, which only UTF-8 sequences use.
bool isSpecial(char byte)
{
    return byte == '\n' || byte == '\r' || byte == '\x1b' || static_cast<signed char>(byte) < 0;
}

// Bit k is set when byte k of these 64 is special.
std::uint64_t specialBits(const char* bytes)
{
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i escape = _mm_set1_epi8('\x1b');
    for (int block = 0; block < 4; ++block) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * block));
        const __m128i controls = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn)),
            _mm_cmpeq_epi8(v, escape));
        // The top bit of every byte: set for a matched control and for a byte of 0x80 and more.
        const auto top = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(controls, v)));
        bits |= std::uint64_t{top} << (16 * block);
    }
#else
    for (int i = 0; i < chunkSize; ++i)
        bits |= std::uint64_t{isSpecial(bytes[i])} << i;
#endif
    return bits;
}

// Where a piece of an unended line may end at `end`: before the lead byte of a UTF-8 sequence
// that the bytes up to end leave incomplete, so that the next read completes it in the next
// piece. Only a lead byte at most 3 bytes back can start such a sequence; anything else (ASCII,
// a complete sequence, stray continuation bytes, bytes that never lead) ends the piece at end.
qsizetype characterEnd(const char* data, qsizetype begin, qsizetype end)
{
    for (qsizetype back = 1; back <= 3 && end - back >= begin; ++back) {
        const auto byte = static_cast<unsigned char>(data[end - back]);
        if (byte < 0x80 || byte >= 0xf8)
            return end;
        if (byte >= 0xc0) {
            const qsizetype length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : 2;
            return length > back ? end - back : end;
        }
    }
    return end;
}

} // namespace

char* OutputLineSplitter::space(qsizetype size)
{
    m_room = size;
    if (m_buffer.size() < m_held + size)
        m_buffer.resize(m_held + size);
    return m_buffer.data() + m_held;
}

OutputBatch OutputLineSplitter::commit(qsizetype count)
{
    std::vector<OutputBatch::Line> lines = m_pool->takeLines();
    // Room for lines of 32 bytes on average; shorter ones grow it a few times per read.
    lines.reserve(static_cast<size_t>(count / 32 + 1));
    scan(m_held, m_held + count, lines);
    m_held += count;
    if (m_held - m_lineStart > maxPending) {
        // The few bytes of a character that the next read completes stay pending; the piece
        // still holds more than maxPending - 3 bytes, so every piece makes progress.
        const qsizetype cut = characterEnd(m_buffer.constData(), m_textBegin, m_held);
        endLine(cut, cut, lines);
        m_nonASCII = cut < m_held;
    }
    if (lines.empty()) {
        m_pool->giveBack({}, std::move(lines));
        return {};
    }
    return handOver(std::move(lines));
}

OutputBatch OutputLineSplitter::feed(const char* data, qsizetype size)
{
    std::memcpy(space(size), data, static_cast<size_t>(size));
    return commit(size);
}

OutputBatch OutputLineSplitter::finish()
{
    if (m_held == m_lineStart)
        return {};
    std::vector<OutputBatch::Line> lines;
    endLine(m_held, m_held, lines);
    return handOver(std::move(lines));
}

void OutputLineSplitter::scan(qsizetype from, qsizetype to, std::vector<OutputBatch::Line>& lines)
{
    const char* const data = m_buffer.constData();
    const auto handle = [&](qsizetype i) {
        switch (data[i]) {
        case '\n':
            endLine(i, i + 1, lines);
            break;
        case '\r':
            // Only what follows the last CR is shown.
            m_textBegin = i + 1;
            m_escape = false;
            m_nonASCII = false;
            break;
        case '\x1b':
            m_escape = true;
            break;
        default:
            m_nonASCII = true;
        }
    };
    qsizetype i = from;
    for (; to - i >= chunkSize; i += chunkSize) {
        for (std::uint64_t bits = specialBits(data + i); bits != 0; bits &= bits - 1)
            handle(i + std::countr_zero(bits));
    }
    for (; i < to; ++i) {
        if (isSpecial(data[i]))
            handle(i);
    }
}

void OutputLineSplitter::endLine(qsizetype end, qsizetype next,
                                 std::vector<OutputBatch::Line>& lines)
{
    lines.push_back({m_textBegin, end, m_escape, m_nonASCII});
    m_lineStart = next;
    m_textBegin = next;
    m_escape = false;
    m_nonASCII = false;
}

OutputBatch OutputLineSplitter::handOver(std::vector<OutputBatch::Line> lines)
{
    const qsizetype pending = m_held - m_lineStart;
    OutputBatch batch;
    if (m_lineStart * 2 < m_buffer.capacity()) {
        // A short read: its lines travel in a copy of their own bytes, and the buffer, mostly
        // room, stays for the next read. Queued output then takes about the memory of its text,
        // which is what the queue's byte bound counts on.
        batch = OutputBatch(QByteArray(m_buffer.constData(), m_lineStart),
                            std::vector<OutputBatch::Line>(lines.begin(), lines.end()));
        m_pool->giveBack({}, std::move(lines));
        std::memmove(m_buffer.data(), m_buffer.constData() + m_lineStart,
                     static_cast<size_t>(pending));
    } else {
        // The pending line moves to a buffer of its own, with room for the next read.
        QByteArray rest = m_pool->takeBytes();
        rest.reserve(pending + m_room);
        rest.append(m_buffer.constData() + m_lineStart, pending);
        m_buffer.truncate(m_held);
        batch = OutputBatch(std::exchange(m_buffer, std::move(rest)), std::move(lines), m_pool);
    }
    m_textBegin -= m_lineStart;
    m_lineStart = 0;
    m_held = pending;
    return batch;
}
