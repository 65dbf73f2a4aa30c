#pragma once

#include <QDateTime>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <thread>

// A real process group for a test: "/bin/sh -c script" as the leader of a new group, reaped by a
// thread of its own so that its end shows at once. The whole group is killed when it goes away.
class ChildGroup
{
public:
    explicit ChildGroup(const QString& script);
    ~ChildGroup();
    ChildGroup(const ChildGroup&) = delete;
    ChildGroup& operator=(const ChildGroup&) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }
    [[nodiscard]] QDateTime spawnedAt() const { return m_spawnedAt; }
    [[nodiscard]] bool hasExited() const { return m_exited.load(); }
    // The wait status, once the leader has exited.
    [[nodiscard]] int waitStatus() const { return m_status.load(); }

private:
    pid_t m_pid = -1;
    QDateTime m_spawnedAt;
    std::atomic<bool> m_exited{false};
    std::atomic<int> m_status{0};
    std::thread m_reaper;
};

// Members of the process group that have not ended (zombies waiting to be reaped do not count).
[[nodiscard]] int liveGroupMembers(pid_t pgid);
// Whether the process exists and has not ended.
[[nodiscard]] bool processIsLive(pid_t pid);
// The pid a test script wrote into a file, once it is there (0 and a test failure after 10 s).
[[nodiscard]] pid_t readPID(const QString& path);
