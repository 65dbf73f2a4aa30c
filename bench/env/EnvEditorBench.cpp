// The costs a user feels in a session of a large .env file: one keystroke in a value field (the
// editor sets the line's value on every change), the check after a change event that finds the
// file as last read, and saves of one and of many pending changes (applied to a copy, backup,
// atomic replacement), next to a plain parse of the same bytes.

#include "env/EnvEditorModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int lineCount = 200000;

QByteArray makeFile()
{
    QByteArray bytes;
    for (int i = 0; i < lineCount; ++i) {
        if (i % 10 == 0)
            bytes += "# section " + QByteArray::number(i) + "\n";
        else
            bytes += "VARIABLE_" + QByteArray::number(i) + "=value-" + QByteArray::number(i * 7)
                     + "-abcdefghijklmnop\n";
    }
    return bytes;
}

// Median wall time of a step in microseconds.
double medianMicroseconds(int runs, const std::function<void(int)>& step,
                          const std::function<void()>& reset = {})
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (reset)
            reset();
        QElapsedTimer timer;
        timer.start();
        step(run);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e3);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral(".env"));
    const QByteArray bytes = makeFile();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    std::printf("file: %.2f MB (%d lines)\n", static_cast<double>(bytes.size()) / 1e6, lineCount);

    EnvEditorModel model(QStringLiteral("bench"), {QStringLiteral(".env"), path, true},
                         folder.filePath(QStringLiteral("backups")));
    model.reload();
    if (model.loadError())
        qFatal("cannot load the file");

    const double parse = medianMicroseconds(7, [&](int) {
        if (!EnvDocument::parseData(bytes))
            qFatal("parse failed");
    });
    std::printf("parse: %.3f ms\n", parse / 1e3);

    // Typing a value of 40 characters into one line, with 1000 other edits already pending.
    for (int i = 1; i <= 1000; ++i)
        model.setValue(QStringLiteral("pending %1").arg(i), i * 100 + 1);
    const QString typed = QStringLiteral("a value typed one character at a time..");
    const double keystroke = medianMicroseconds(
        typed.size(), [&](int run) { model.setValue(typed.left(run + 1), lineCount / 2 + 1); });
    std::printf("keystroke: %.3f us\n", keystroke);

    const double unchangedCheck = medianMicroseconds(7, [&](int) { model.fileChanged(); });
    std::printf("change_event_same_bytes: %.3f ms\n", unchangedCheck / 1e3);

    const auto restoreFile = [&] {
        QFile restore(path);
        if (!restore.open(QIODevice::WriteOnly) || restore.write(bytes) != bytes.size())
            qFatal("cannot restore %s", qPrintable(path));
        restore.close();
        model.reload();
    };
    const auto timeSave = [&](const std::function<void()>& queue) {
        return medianMicroseconds(
            5,
            [&](int) {
                if (auto saved = model.save(false); !saved)
                    qFatal("save failed: %s", qPrintable(saved.error().description()));
            },
            [&] {
                restoreFile();
                queue();
            });
    };

    const double saveOne = timeSave([&] { model.setValue(QStringLiteral("edited"), 1); });
    std::printf("save_one_edit: %.3f ms\n", saveOne / 1e3);
    std::printf("save_one_edit_over_parse: %.1f x\n", saveOne / parse);

    // 1000 edits, 1000 deletions and 100 additions in one save.
    const double saveMany = timeSave([&] {
        for (int i = 1; i <= 1000; ++i) {
            model.setValue(QStringLiteral("edited %1").arg(i), i * 100 + 1);
            model.markDeleted(i * 100 + 51);
        }
        for (int i = 0; i < 100; ++i) {
            if (!model.addVariable(QStringLiteral("ADDED_%1").arg(i), QStringLiteral("x")))
                qFatal("add failed");
        }
    });
    std::printf("save_2100_changes: %.3f ms\n", saveMany / 1e3);
    std::printf("save_2100_changes_over_parse: %.1f x\n", saveMany / parse);
    return 0;
}
