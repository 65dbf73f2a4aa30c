// A real app that writes 1,000,000 lines, through the process manager into its capped log on the
// main thread, while a 10 ms timer measures how late the main loop gets.

#include "core/ProcessManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 lineCount = 1'000'000;
constexpr int runs = 3;

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run
{
    double linesPerSecond = 0;
    double cpuPerMillion = 0;
    double longestStallMs = 0;
    qsizetype largestLog = 0;
    bool complete = false;
};

Run measure(const QString& folder, int index)
{
    ProcessManager manager(std::nullopt);
    AppEntry entry;
    entry.id = QStringLiteral("flood%1").arg(index);
    entry.name = entry.id;
    entry.folder = folder;
    entry.command = QStringLiteral("seq 1 %1").arg(lineCount);
    AppProcess* process = manager.process(entry.id);

    Run run;
    QElapsedTimer clock;
    qint64 firstOutputNs = -1;
    qint64 lastOutputNs = 0;
    QObject::connect(process, &AppProcess::linesChanged, [&] {
        run.largestLog = std::max(run.largestLog, process->lines().size());
        if (process->lines().constLast().source == LogLine::Source::standardOutput) {
            if (firstOutputNs < 0)
                firstOutputNs = clock.nsecsElapsed();
            lastOutputNs = clock.nsecsElapsed();
        }
    });
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longestStallMs = std::max(run.longestStallMs,
                                      static_cast<double>(sinceTick.nsecsElapsed()) / 1e6 - 10.0);
        sinceTick.start();
    });
    QEventLoop loop;
    QObject::connect(process, &AppProcess::statusChanged, &loop, [&] {
        if (!process->isActive())
            loop.quit();
    });
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);

    const double cpuBefore = cpuSeconds();
    clock.start();
    sinceTick.start();
    ticker.start(10);
    manager.start(entry);
    loop.exec();
    ticker.stop();
    const double cpu = cpuSeconds() - cpuBefore;

    // Start line, the output, end line.
    run.complete = process->nextLineID() == lineCount + 2 && firstOutputNs >= 0;
    const double seconds = static_cast<double>(lastOutputNs - firstOutputNs) / 1e9;
    run.linesPerSecond = seconds > 0 ? static_cast<double>(lineCount) / seconds : 0;
    run.cpuPerMillion = cpu * 1e6 / static_cast<double>(lineCount);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QTemporaryDir folder;
    std::vector<double> rates;
    std::vector<double> cpu;
    double stall = 0;
    qsizetype largest = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = measure(folder.path(), i);
        if (!run.complete) {
            std::fprintf(stderr, "run %d did not log every line\n", i);
            return 1;
        }
        rates.push_back(run.linesPerSecond);
        cpu.push_back(run.cpuPerMillion);
        stall = std::max(stall, run.longestStallMs);
        largest = std::max(largest, run.largestLog);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("lines per second (median of %d): %.0f lines/s\n", runs, median(rates));
    std::printf("cpu per million lines (median): %.3f s\n", median(cpu));
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("longest main-loop stall: %.1f ms\n", std::max(0.0, stall));
    std::printf("largest log: %lld lines\n", static_cast<long long>(largest));
    return 0;
}
