#pragma once

#include "core/LogLine.h"
#include "core/OutputBatch.h"
#include "core/ProcessRunnerError.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

// Runs one app's start command through the user's login shell as the leader of a process group
// of its own, turns its standard output and error into lines, reports how the shell ended and
// stops the whole group. The threads it starts hold everything they use, so the runner may go
// away while they still run.
class ProcessRunner
{
public:
    struct Termination
    {
        enum class Kind
        {
            exited,
            signaled
        };
        Kind kind = Kind::exited;
        int code = 0; // the exit status (0 to 255) or the signal number

        [[nodiscard]] static Termination exited(int status) { return {Kind::exited, status}; }
        [[nodiscard]] static Termination signaled(int signal) { return {Kind::signaled, signal}; }
        bool operator==(const Termination&) const = default;
    };

    // All the lines one read finished, in order, on that stream's reader thread.
    using OutputHandler = std::function<void(LogLine::Source source, OutputBatch lines)>;
    // Once, on the waiter thread, after the shell ended.
    using ExitHandler = std::function<void(Termination termination)>;

    // Spawns the shell in folder with the given NAME=value environment and returns once the
    // process exists. shell overrides the user's login shell (tests run a known one).
    [[nodiscard]] static std::expected<std::unique_ptr<ProcessRunner>, ProcessRunnerError>
    start(const QString& command, const QString& folder, const QStringList& environment,
          OutputHandler onOutput, ExitHandler onExit,
          const std::optional<QString>& shell = std::nullopt);

    // The program's own environment without PORT and with PYTHONUNBUFFERED=1.
    [[nodiscard]] static QStringList appEnvironment();

    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    // The shell's pid, which is also the id of its process group and session.
    [[nodiscard]] pid_t pid() const { return m_pid; }

    // SIGTERM to the group now; after the grace period, SIGKILL to it if any member is still
    // alive. Returns at once; the delayed check always runs.
    void terminate(std::chrono::milliseconds grace) const;

private:
    explicit ProcessRunner(pid_t pid)
        : m_pid(pid)
    {}

    pid_t m_pid;
};
