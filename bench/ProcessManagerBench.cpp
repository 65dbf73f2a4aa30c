// A real app that writes 1,000,000 lines, through the process manager into its capped log on the
// main thread, while a 10 ms timer measures how late the main loop gets. Three shapes of output:
// seq's short lines (the cost per line), 80-byte lines and 200-byte lines coloured with escape
// sequences (the cost per byte, as real logs have it). Each shape runs in a process of its own so
// that its peak memory is its own.

#include "core/ProcessManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 lineCount = 1'000'000;
constexpr int runs = 5;

struct Shape
{
    const char* name;
    QString command;
    QString lastLine; // what the log must show for the last line
};

// 79 characters and a newline, as a plain request log prints them.
QByteArray plainLine()
{
    QByteArray line =
        "2024-05-01 12:00:00.000 INFO  http GET /api/v1/projects/1234/items 200 3.2ms";
    line.append(79 - line.size(), '.');
    return line;
}

// 199 bytes and a newline, coloured as a pretty-printing logger colours them.
QByteArray colouredLine()
{
    QByteArray line = "\x1b[90m[2024-05-01 12:00:00.000]\x1b[39m \x1b[32mINFO\x1b[39m (api/4242): "
                      "\x1b[36mrequest completed\x1b[39m method=GET url=/api/v1/projects/1234/"
                      "items?page=2 status=\x1b[32m200\x1b[39m took=3.2ms";
    line.append(199 - line.size(), '.');
    return line;
}

// The line without its colour sequences (ESC, "[", digits and semicolons, "m").
QString visibleText(const QByteArray& line)
{
    return QString::fromLatin1(line).remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")));
}

std::vector<Shape> shapes()
{
    const QString count = QString::number(lineCount);
    const QByteArray plain = plainLine();
    const QByteArray coloured = colouredLine();
    // printf in the shell makes the escape bytes, so the command line itself stays printable.
    QByteArray format = coloured;
    format.replace("\x1b", "\\033");
    return {
        {"seq", QStringLiteral("seq 1 ") + count, count},
        {"80-byte", QStringLiteral("yes '%1' | head -n %2").arg(QString::fromLatin1(plain), count),
         QString::fromLatin1(plain)},
        {"200-byte coloured",
         QStringLiteral("yes \"$(printf '%1')\" | head -n %2")
             .arg(QString::fromLatin1(format), count),
         visibleText(coloured)},
    };
}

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

Run measure(const Shape& shape, const QString& folder, int index)
{
    ProcessManager manager(std::nullopt);
    AppEntry entry;
    entry.id = QStringLiteral("flood%1").arg(index);
    entry.name = entry.id;
    entry.folder = folder;
    entry.command = shape.command;
    AppProcess* process = manager.process(entry.id);

    Run run;
    QElapsedTimer clock;
    qint64 firstOutputNs = -1;
    qint64 lastOutputNs = 0;
    QString lastOutput;
    QObject::connect(process, &AppProcess::linesChanged, [&] {
        run.largestLog = std::max(run.largestLog, process->lines().size());
        const LogLine& last = process->lines().constLast();
        if (last.source == LogLine::Source::standardOutput) {
            if (firstOutputNs < 0)
                firstOutputNs = clock.nsecsElapsed();
            lastOutputNs = clock.nsecsElapsed();
            lastOutput = last.text;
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

    // Start line, the output, end line, and whatever the shell adds on standard error; the last
    // line as the log must show it.
    run.complete = process->nextLineID() >= lineCount + 2 && firstOutputNs >= 0
                   && lastOutput == shape.lastLine;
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

int measureShape(const Shape& shape)
{
    const QTemporaryDir folder;
    std::vector<double> rates;
    std::vector<double> cpu;
    double stall = 0;
    qsizetype largest = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = measure(shape, folder.path(), i);
        if (!run.complete) {
            std::fprintf(stderr, "%s: run %d did not log every line as written\n", shape.name, i);
            return 1;
        }
        rates.push_back(run.linesPerSecond);
        cpu.push_back(run.cpuPerMillion);
        stall = std::max(stall, run.longestStallMs);
        largest = std::max(largest, run.largestLog);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const char* name = shape.name;
    std::printf("%s cpu seconds per million lines (min of %d): %.3f s\n", name, runs,
                *std::min_element(cpu.begin(), cpu.end()));
    std::printf("%s cpu seconds per million lines (median of %d): %.3f s\n", name, runs,
                median(cpu));
    std::printf("%s lines per second (median of %d): %.0f lines/s\n", name, runs, median(rates));
    std::printf("%s peak resident memory: %.1f MiB\n", name,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("%s longest main-loop stall: %.1f ms\n", name, std::max(0.0, stall));
    std::printf("%s largest log: %lld lines\n", name, static_cast<long long>(largest));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const std::vector<Shape> all = shapes();
    const QStringList arguments = application.arguments();
    if (arguments.size() == 2) {
        for (const Shape& shape : all) {
            if (arguments.at(1) == QLatin1String(shape.name))
                return measureShape(shape);
        }
        std::fprintf(stderr, "unknown shape %s\n", qPrintable(arguments.at(1)));
        return 2;
    }
    int result = 0;
    for (const Shape& shape : all) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(application.applicationFilePath(), {QLatin1String(shape.name)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0)
            result = 1;
    }
    return result;
}
