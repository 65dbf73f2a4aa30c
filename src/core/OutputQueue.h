#pragma once

#include "core/LogLine.h"
#include "core/OutputBatch.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

// Carries one runner's output from its reader threads to the main thread. A reader adds what each
// read finished and asks for a drain only when none is pending, so the main thread takes whatever
// piled up meanwhile in one step, in the order the readers added it. Lines that a capped log of
// `visible` lines would push out in that step are counted and let go here already, which also
// bounds what waits while the main thread is busy; so are batches behind `maximumBytes` of newer
// ones, which bounds it for long lines too.
class OutputQueue
{
public:
    struct Entry
    {
        LogLine::Source source = LogLine::Source::standardOutput;
        OutputBatch batch;
    };
    struct Taken
    {
        qint64 unseen = 0; // lines let go before the entries, oldest first
        std::vector<Entry> entries;
    };

    OutputQueue(qsizetype visible, qint64 maximumBytes)
        : m_visible(visible)
        , m_maximumBytes(maximumBytes)
    {}

    // Reader threads. True when the caller must post a drain (none is pending).
    [[nodiscard]] bool push(LogLine::Source source, OutputBatch batch);
    // Main thread: everything added since the last drain.
    [[nodiscard]] Taken take();
    // Main thread: how long until a drain would come at least interval after the last one.
    [[nodiscard]] std::chrono::milliseconds untilNextTake(std::chrono::milliseconds interval) const;

private:
    const qsizetype m_visible;
    const qint64 m_maximumBytes;
    std::mutex m_mutex;
    std::deque<Entry> m_entries;
    qsizetype m_lines = 0; // in m_entries
    qint64 m_bytes = 0;    // their memorySize()
    qint64 m_unseen = 0;
    bool m_drainPending = false;
    std::chrono::steady_clock::time_point m_lastTake; // main thread only
};
