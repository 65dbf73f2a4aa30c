#pragma once

#include "core/ProcessRunner.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

// A batch's lines as a log view draws them: the styled text where a line has one, else the plain.
[[nodiscard]] QStringList shownLines(const OutputBatch& batch);

// Collects what a runner's threads report. Shared with those threads, so it outlives any test
// that ends while a reader is still running.
class RunnerProbe : public std::enable_shared_from_this<RunnerProbe>
{
public:
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] static std::shared_ptr<RunnerProbe> create()
    {
        return std::shared_ptr<RunnerProbe>(new RunnerProbe);
    }

    // Starts the command with a known shell (default /bin/sh), in folder, with the app environment.
    [[nodiscard]] std::expected<std::unique_ptr<ProcessRunner>, ProcessRunnerError>
    start(const QString& command, const QString& shell = QStringLiteral("/bin/sh"),
          const QString& folder = QStringLiteral("/tmp"));

    [[nodiscard]] QStringList out() const;
    [[nodiscard]] QStringList err() const;
    [[nodiscard]] int batches(LogLine::Source source) const;
    [[nodiscard]] std::optional<ProcessRunner::Termination> termination() const;
    [[nodiscard]] Clock::time_point exitTime() const;
    // Standard output lines that had arrived when the exit was reported.
    [[nodiscard]] qsizetype outLinesAtExit() const;

    // Spins the event loop until the exit was reported (10 s at most).
    bool waitForExit(int timeoutMs = 10000) const;
    bool waitForOut(const QString& line, int timeoutMs = 10000) const;

private:
    RunnerProbe() = default;

    mutable std::mutex m_mutex;
    QStringList m_out;
    QStringList m_err;
    int m_outBatches = 0;
    int m_errBatches = 0;
    std::optional<ProcessRunner::Termination> m_termination;
    Clock::time_point m_exitTime;
    qsizetype m_outLinesAtExit = 0;
};
