#include "core/OutputQueue.h"

#include <algorithm>
#include <utility>

bool OutputQueue::push(LogLine::Source source, OutputBatch batch)
{
    std::vector<Entry> letGo; // freed after the lock is released
    bool postDrain = false;
    {
        std::lock_guard lock(m_mutex);
        m_lines += batch.size();
        m_bytes += batch.memorySize();
        m_entries.push_back({source, std::move(batch)});
        // A batch whose every line has at least `visible` newer ones behind it can never be seen;
        // one behind maximumBytes of newer ones must not be kept waiting.
        while (!m_entries.empty()) {
            const OutputBatch& front = m_entries.front().batch;
            if (m_lines - front.size() < m_visible && m_bytes - front.memorySize() < m_maximumBytes)
                break;
            m_lines -= front.size();
            m_bytes -= front.memorySize();
            m_unseen += front.size();
            letGo.push_back(std::move(m_entries.front()));
            m_entries.pop_front();
        }
        postDrain = !std::exchange(m_drainPending, true);
    }
    return postDrain;
}

OutputQueue::Taken OutputQueue::take()
{
    m_lastTake = std::chrono::steady_clock::now();
    Taken taken;
    std::lock_guard lock(m_mutex);
    taken.unseen = std::exchange(m_unseen, 0);
    taken.entries.reserve(m_entries.size());
    for (Entry& entry : m_entries)
        taken.entries.push_back(std::move(entry));
    m_entries.clear();
    m_lines = 0;
    m_bytes = 0;
    m_drainPending = false;
    return taken;
}

std::chrono::milliseconds OutputQueue::untilNextTake(std::chrono::milliseconds interval) const
{
    const auto left = m_lastTake + interval - std::chrono::steady_clock::now();
    return std::max(std::chrono::milliseconds::zero(),
                    std::chrono::ceil<std::chrono::milliseconds>(left));
}
