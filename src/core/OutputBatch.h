#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

// The lines that one read of an app's output finished, kept in the bytes they came in. A line is
// decoded and cleaned only when its text is asked for, so a line that the capped log pushes out
// before anyone could see it costs no more than the scan that found its end.
class OutputBatch
{
public:
    // Where one line's text lies in the bytes, and what the scan saw in it.
    struct Line
    {
        qsizetype begin = 0;   // just after the line's last CR, or its first byte
        qsizetype end = 0;     // just before its LF, or the end of the piece
        bool escape = false;   // ESC occurs in [begin, end)
        bool nonASCII = false; // a byte of 0x80 or more occurs there
    };

    // The storage of finished batches, kept for the next ones: a flood then reuses a few buffers
    // instead of having the allocator fetch pages for every read and give them back once the
    // main thread is done with them. Shared by a splitter and its batches, on both threads.
    class Pool
    {
    public:
        [[nodiscard]] QByteArray takeBytes();
        [[nodiscard]] std::vector<Line> takeLines();
        void giveBack(QByteArray bytes, std::vector<Line> lines);

    private:
        static constexpr size_t kept = 8;

        std::mutex m_mutex;
        std::vector<QByteArray> m_bytes;
        std::vector<std::vector<Line>> m_lines;
    };

    OutputBatch() = default;
    // The storage goes back to the pool, when there is one, with the batch.
    OutputBatch(QByteArray bytes, std::vector<Line> lines, std::shared_ptr<Pool> pool = nullptr);
    ~OutputBatch();
    OutputBatch(OutputBatch&& other) noexcept;
    OutputBatch& operator=(OutputBatch&& other) noexcept;
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    [[nodiscard]] qsizetype size() const
    {
        return static_cast<qsizetype>(m_lines.size()) - m_first;
    }
    [[nodiscard]] bool isEmpty() const { return size() == 0; }
    // The memory the batch holds: its bytes and its line table, with the room they have.
    [[nodiscard]] qsizetype memorySize() const
    {
        return m_bytes.capacity() + static_cast<qsizetype>(m_lines.capacity() * sizeof(Line));
    }

    // A line as the log keeps it.
    struct Decoded
    {
        QString text;       // plain, without any escape sequence
        QString styledText; // with its colour and font-style sequences; empty when it has none
    };

    // Line i, UTF-8 decoded with U+FFFD for every invalid sequence, in one pass over its escape
    // sequences: every one removed from the plain text, all but the complete colour and
    // font-style ones (SGR: ESC, "[", digits, ";" or ":", "m") from the styled text.
    [[nodiscard]] Decoded decoded(qsizetype i) const;
    // Its plain text alone.
    [[nodiscard]] QString text(qsizetype i) const;
    [[nodiscard]] QStringList texts() const;
    // Forgets the first count lines.
    void dropFront(qsizetype count);

private:
    void giveBack();

    QByteArray m_bytes;
    std::vector<Line> m_lines;
    qsizetype m_first = 0;
    std::shared_ptr<Pool> m_pool;
};
