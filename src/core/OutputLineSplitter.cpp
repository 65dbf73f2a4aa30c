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
    if (m_held - m_lineStart > maxPending)
        endLine(m_held, m_held, lines);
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
    // The pending line moves to a buffer of its own, with room for the next read.
    const qsizetype pending = m_held - m_lineStart;
    QByteArray rest = m_pool->takeBytes();
    rest.reserve(pending + m_room);
    rest.append(m_buffer.constData() + m_lineStart, pending);
    m_buffer.truncate(m_held);
    OutputBatch batch(std::exchange(m_buffer, std::move(rest)), std::move(lines), m_pool);
    m_textBegin -= m_lineStart;
    m_lineStart = 0;
    m_held = pending;
    return batch;
}
