#pragma once

#include "core/OutputBatch.h"

#include <QByteArray>

#include <memory>
#include <vector>

// Turns the bytes of one output stream into lines: split at LF, only the last state of a line
// redrawn with CR. One pass over each byte finds the line ends, the carriage returns, the escape
// characters and the bytes that need the UTF-8 decoder; decoding waits until a line's text is
// asked for (OutputBatch). A line that never ends is handed over in pieces once more than
// maxPending bytes wait, so a writer without newlines cannot make the buffer grow without limit;
// a piece ends before a UTF-8 character that is still incomplete, which the next piece begins.
class OutputLineSplitter
{
public:
    static constexpr qsizetype maxPending = 65536;

    // Room for the next read of up to size bytes, right after what is pending.
    [[nodiscard]] char* space(qsizetype size);
    // Takes the count bytes just read into space(): the lines they finished, in order.
    [[nodiscard]] OutputBatch commit(qsizetype count);
    // The same for bytes read elsewhere.
    [[nodiscard]] OutputBatch feed(const char* data, qsizetype size);
    // What is still pending, as a last line (none when nothing is pending).
    [[nodiscard]] OutputBatch finish();

private:
    void scan(qsizetype from, qsizetype to, std::vector<OutputBatch::Line>& lines);
    // Ends the pending line at end; the next one starts at next.
    void endLine(qsizetype end, qsizetype next, std::vector<OutputBatch::Line>& lines);
    // Hands the buffer over with these lines and keeps only the pending line.
    OutputBatch handOver(std::vector<OutputBatch::Line> lines);

    std::shared_ptr<OutputBatch::Pool> m_pool = std::make_shared<OutputBatch::Pool>();
    QByteArray m_buffer;  // the pending line, then the bytes of the last read, then room
    qsizetype m_held = 0; // bytes of m_buffer that were read
    qsizetype m_room = 0; // the size of the last read asked for
    // The pending line so far, as the scan left it.
    qsizetype m_lineStart = 0;
    qsizetype m_textBegin = 0;
    bool m_escape = false;
    bool m_nonASCII = false;
};
