// Parses, edits one value of, and renders a large .env file, next to the time `wc -l` takes to
// read the same file, so that the figures say something on any machine. Every run starts with
// the memory freed by the previous one handed back to the system, as when a file is opened for
// the first time: the figures include mapping fresh memory, which on some machines (virtual
// ones above all) costs more than the parsing itself, and the 1 MB and 10 MB figures are taken
// alike, whatever the allocator keeps for reuse at each size.

#include "env/EnvDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr int runs = 7;

QByteArray makeFile(int lines)
{
    QByteArray bytes;
    bytes.reserve(lines * 52);
    for (int i = 0; i < lines; ++i) {
        switch (i % 10) {
        case 0:
            bytes += "# section " + QByteArray::number(i) + " of the generated settings\n";
            break;
        case 5:
            bytes += "\n";
            break;
        case 3:
            bytes += "export QUOTED_" + QByteArray::number(i) + "=\"value with spaces \\\""
                     + QByteArray::number(i) + "\\\"\" # note\n";
            break;
        case 7:
            bytes +=
                "SINGLE_" + QByteArray::number(i) + "='caf\xC3\xA9 \xE2\x82\xAC and more text'\n";
            break;
        default:
            bytes += "VARIABLE_NAME_" + QByteArray::number(i) + "=some-value-"
                     + QByteArray::number(i * 7) + "-abcdefghijklmnopq\n";
        }
    }
    return bytes;
}

// Wall time and processor time of a step, in milliseconds, and the page faults it took. The
// processor time counts this thread and the children reaped during the step (wc), so that it
// holds on a loaded machine too.
struct Time
{
    double wall = 0;
    double cpu = 0;
    double pageFaults = 0;
};

double msOf(const timeval& t)
{
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

struct Usage
{
    double cpu;
    double pageFaults;
};

Usage usage()
{
    timespec thread{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
    rusage self{};
    ::getrusage(RUSAGE_THREAD, &self);
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    return {static_cast<double>(thread.tv_sec) * 1e3 + static_cast<double>(thread.tv_nsec) / 1e6
                + msOf(children.ru_utime) + msOf(children.ru_stime),
            static_cast<double>(self.ru_minflt + children.ru_minflt)};
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median figures of a step; `reset`, untimed, runs before each, so that freeing the previous
// result is not counted, and then hands the freed memory back to the system.
Time median(const std::function<void()>& step, const std::function<void()>& reset = {})
{
    std::vector<double> walls;
    std::vector<double> cpus;
    std::vector<double> faults;
    for (int i = 0; i < runs; ++i) {
        if (reset)
            reset();
        ::malloc_trim(0);
        QElapsedTimer timer;
        const Usage start = usage();
        timer.start();
        step();
        walls.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        const Usage end = usage();
        cpus.push_back(end.cpu - start.cpu);
        faults.push_back(end.pageFaults - start.pageFaults);
    }
    return {medianOf(walls), medianOf(cpus), medianOf(faults)};
}

struct Figures
{
    Time parse;
    Time edit;
    Time render;
    Time wc;
};

Figures measure(const QString& path, int lines, const char* label)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const QByteArray bytes = file.readAll();
    std::printf("file_%s: %.2f MB (%d lines)\n", label, static_cast<double>(bytes.size()) / 1e6,
                lines);

    Figures figures;
    EnvDocument parsed;
    figures.parse = median([&] { parsed = EnvDocument::parseData(bytes).value(); },
                           [&] { parsed = EnvDocument(); });

    // The line edited lies in the middle of the file; every run edits a fresh copy, as a caller
    // that keeps the document it loaded would.
    qsizetype index = parsed.lines().size() / 2;
    while (!std::holds_alternative<EnvEntry>(parsed.lines()[index].content))
        ++index;
    EnvDocument edited;
    figures.edit = median(
        [&] {
            edited = parsed;
            if (!edited.setValue(index, QStringLiteral("a new value")))
                qFatal("edit failed");
        },
        [&] { edited = EnvDocument(); });
    // The same edit of a document that nobody else holds: no copy of the lines. Each run sets
    // another value, as setting the same one again changes nothing.
    int edits = 0;
    const Time editInPlace = median([&] {
        if (!edited.setValue(index, QStringLiteral("value %1").arg(++edits)))
            qFatal("edit failed");
    });

    QByteArray rendered;
    figures.render = median([&] { rendered = edited.renderData(); }, [&] { rendered.clear(); });
    if (parsed.renderData() != bytes)
        qFatal("the round trip changed the file");

    figures.wc = median([&] {
        QProcess wc;
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
        if (!wc.waitForFinished(60000) || wc.exitCode() != 0)
            qFatal("wc -l failed");
    });

    const auto print = [&](const char* step, const Time& time) {
        std::printf("%s_%s: %.3f ms\n", step, label, time.wall);
        std::printf("%s_%s_cpu: %.3f ms\n", step, label, time.cpu);
        std::printf("%s_%s_page_faults: %.0f faults\n", step, label, time.pageFaults);
    };
    print("parse", figures.parse);
    print("copy_and_edit", figures.edit);
    print("edit_in_place", editInPlace);
    print("render", figures.render);
    print("wc_l", figures.wc);
    std::printf("parse_render_over_wc_%s: %.1f x\n", label,
                (figures.parse.wall + figures.render.wall) / figures.wc.wall);
    std::printf("parse_render_over_wc_%s_cpu: %.1f x\n", label,
                (figures.parse.cpu + figures.render.cpu) / figures.wc.cpu);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const struct
    {
        int lines;
        const char* label;
    } sizes[] = {{20000, "1MB"}, {200000, "10MB"}};
    Figures figures[2];
    for (int i = 0; i < 2; ++i) {
        const QString path =
            folder.filePath(QStringLiteral(".env.") + QLatin1StringView(sizes[i].label));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(makeFile(sizes[i].lines)) < 0)
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        figures[i] = measure(path, sizes[i].lines, sizes[i].label);
    }
    const auto ratio = [&](const char* step, Time Figures::*field) {
        std::printf("%s_10MB_over_1MB: %.1f x\n", step,
                    (figures[1].*field).wall / (figures[0].*field).wall);
        std::printf("%s_10MB_over_1MB_cpu: %.1f x\n", step,
                    (figures[1].*field).cpu / (figures[0].*field).cpu);
    };
    ratio("parse", &Figures::parse);
    ratio("copy_and_edit", &Figures::edit);
    ratio("render", &Figures::render);
    return 0;
}
