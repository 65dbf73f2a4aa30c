/*
 * Records what a ProcessRunner reports so tests can read it from their own thread: the callbacks
 * given to start hold a shared pointer to the probe, append lines and count batches per stream,
 * and store the exit; every accessor copies under the same mutex, and the wait helpers poll those
 * accessors.
 */
#include "RunnerProbe.h"

#include "TestEnvironment.h"

QStringList shownLines(const OutputBatch& batch)
{
    QStringList lines;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        OutputBatch::Decoded line = batch.decoded(i);
        // The decoded line is dropped after this, so its text is moved rather than copied.
        lines.append(line.styledText.isEmpty() ? std::move(line.text) : std::move(line.styledText));
    }
    return lines;
}

std::expected<std::unique_ptr<ProcessRunner>, ProcessRunnerError>
RunnerProbe::start(const QString& command, const QString& shell, const QString& folder)
{
    // Needs the probe to be owned by a shared_ptr, which create ensures by keeping the constructor
    // private.
    auto self = shared_from_this();
    return ProcessRunner::start(
        command, folder, ProcessRunner::appEnvironment(),
        [self](LogLine::Source source, OutputBatch batch) {
            // Decoded before locking, so the mutex is held only for the append.
            const QStringList lines = shownLines(batch);
            std::lock_guard lock(self->m_mutex);
            if (source == LogLine::Source::standardOutput) {
                self->m_out += lines;
                ++self->m_outBatches;
            } else {
                self->m_err += lines;
                ++self->m_errBatches;
            }
        },
        [self](ProcessRunner::Termination termination) {
            std::lock_guard lock(self->m_mutex);
            self->m_termination = termination;
            self->m_exitTime = Clock::now();
            // Taken at exit so tests can tell how many output lines were delivered before the exit
            // was reported.
            self->m_outLinesAtExit = self->m_out.size();
        },
        shell);
}

QStringList RunnerProbe::out() const
{
    std::lock_guard lock(m_mutex);
    return m_out;
}

QStringList RunnerProbe::err() const
{
    std::lock_guard lock(m_mutex);
    return m_err;
}

int RunnerProbe::batches(LogLine::Source source) const
{
    std::lock_guard lock(m_mutex);
    return source == LogLine::Source::standardOutput ? m_outBatches : m_errBatches;
}

std::optional<ProcessRunner::Termination> RunnerProbe::termination() const
{
    std::lock_guard lock(m_mutex);
    return m_termination;
}

RunnerProbe::Clock::time_point RunnerProbe::exitTime() const
{
    std::lock_guard lock(m_mutex);
    return m_exitTime;
}

qsizetype RunnerProbe::outLinesAtExit() const
{
    std::lock_guard lock(m_mutex);
    return m_outLinesAtExit;
}

bool RunnerProbe::waitForExit(int timeoutMs) const
{
    return waitUntil([this] { return termination().has_value(); }, timeoutMs);
}

bool RunnerProbe::waitForOut(const QString& line, int timeoutMs) const
{
    return waitUntil([&] { return out().contains(line); }, timeoutMs);
}
