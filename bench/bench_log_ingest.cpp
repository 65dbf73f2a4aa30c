// How much of our own CPU it costs to take an app's output in through the process runner,
// against the floor of a reader that only splits the same stream into lines. The runner hands its
// lines over undecoded (the log decodes only those it keeps), so both sides count lines.
#include "core/ProcessRunner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr long lineCount = 1000000;
const char* const writer = LOG_WRITER;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figures
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long lines = 0;
};

template<typename Run>
Figures measure(Run run)
{
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    const long lines = run();
    Figures figures;
    figures.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    figures.cpuSeconds = cpuSeconds() - cpuBefore;
    figures.lines = lines;
    return figures;
}

long throughRunner()
{
    std::atomic<long> lines = 0;
    std::mutex mutex;
    std::condition_variable changed;
    bool exited = false;
    const QString command =
        QStringLiteral("exec '%1' %2").arg(QString::fromLocal8Bit(writer)).arg(lineCount);
    auto runner = ProcessRunner::start(
        command, QStringLiteral("/tmp"), ProcessRunner::appEnvironment(),
        [&](LogLine::Source, OutputBatch batch) {
            if (lines.fetch_add(batch.size()) + batch.size() >= lineCount)
                changed.notify_all();
        },
        [&](ProcessRunner::Termination) {
            std::lock_guard lock(mutex);
            exited = true;
            changed.notify_all();
        },
        QStringLiteral("/bin/sh"));
    if (!runner) {
        std::fprintf(stderr, "%s\n", qPrintable(runner.error().description()));
        return 0;
    }
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return exited && lines.load() >= lineCount; });
    return lines.load();
}

long throughPlainReader()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) < 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    const std::string count = std::to_string(lineCount);
    char* arguments[] = {const_cast<char*>(writer), const_cast<char*>(count.c_str()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, writer, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    long lines = 0;
    if (error == 0) {
        std::vector<char> chunk(16384);
        for (;;) {
            const ssize_t got = read(ends[0], chunk.data(), chunk.size());
            if (got <= 0)
                break;
            for (const char* p = chunk.data();
                 (p = static_cast<const char*>(std::memchr(p, '\n', chunk.data() + got - p))); ++p)
                ++lines;
        }
        waitpid(pid, nullptr, 0);
    }
    close(ends[0]);
    return lines;
}

void print(const char* name, const Figures& figures)
{
    std::printf("%s_lines: %ld lines\n", name, figures.lines);
    std::printf("%s_lines_per_second: %.0f lines/s\n", name,
                static_cast<double>(figures.lines) / figures.wallSeconds);
    std::printf("%s_cpu_seconds_per_million_lines: %.4f s\n", name,
                figures.cpuSeconds / (static_cast<double>(figures.lines) / 1e6));
}

} // namespace

int main()
{
    // Warm both paths once so that neither pays for first-touch page faults.
    throughPlainReader();
    throughRunner();
    const Figures floor = measure(throughPlainReader);
    const Figures runner = measure(throughRunner);
    print("runner", runner);
    print("floor", floor);
    std::printf("ratio_to_floor: %.2f x\n",
                (runner.cpuSeconds / static_cast<double>(runner.lines))
                    / (floor.cpuSeconds / static_cast<double>(floor.lines)));
    return runner.lines == lineCount && floor.lines == lineCount ? 0 : 1;
}
