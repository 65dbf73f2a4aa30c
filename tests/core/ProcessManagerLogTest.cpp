#include "ProcessManagerTestSupport.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The ids a log holds after `appended` lines were added one at a time: every 2201st line cuts
// it back to the newest 2000.
QList<qint64> expectedIDs(qint64 appended)
{
    QList<qint64> ids;
    for (qint64 id = 0; id < appended; ++id) {
        ids.append(id);
        if (ids.size() >= 2201)
            ids.remove(0, ids.size() - 2000);
    }
    return ids;
}

// 300 lines of a number, a space and 60,000 bytes of the character repeated (in bytes whatever
// the locale, so that three-byte characters make lines of 60,000 bytes too).
QString numberedLongLines(const QString& character)
{
    return QStringLiteral("LC_ALL=C awk 'BEGIN { s = \"%1\"; while (length(s) < 60000) s = s s; "
                          "s = substr(s, 1, 60000); for (i = 1; i <= 300; i++) print i \" \" s }'")
        .arg(character);
}

QList<qint64> ids(const AppProcess& process)
{
    QList<qint64> result;
    for (const LogLine& line : process.lines())
        result.append(line.id);
    return result;
}

TEST(ProcessManagerLog, TrimsTo2000LinesAfter2201)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    // The start line and 2200 lines of output: 2201 lines in all.
    manager.start(appEntry(QStringLiteral("app"),
                           QStringLiteral("seq 1 2199; exec sh -c 'echo ready; exec sleep 60'"),
                           environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntil([&] { return process.nextLineID() == 2201; }, 15000));
    EXPECT_EQ(ids(process), expectedIDs(2201));
    EXPECT_EQ(process.lines().constFirst().id, 201);
    EXPECT_EQ(process.lines().constLast().id, 2200);
    EXPECT_EQ(process.lines().constLast().text, QStringLiteral("ready"));
    EXPECT_EQ(process.lines().at(process.lines().size() - 2).text, QStringLiteral("2199"));
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

TEST(ProcessManagerLog, AFloodKeepsTheSameLinesAsAppendingOneByOne)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(
        appEntry(QStringLiteral("app"), QStringLiteral("seq 1 50000"), environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    qsizetype largest = 0;
    int batches = 0;
    QObject::connect(&process, &AppProcess::linesChanged, [&] {
        largest = std::max(largest, process.lines().size());
        ++batches;
    });
    ASSERT_TRUE(waitUntilInactive(process));
    // Start line, 50000 output lines, end line.
    EXPECT_EQ(process.nextLineID(), 50002);
    EXPECT_EQ(ids(process), expectedIDs(50002));
    EXPECT_LE(largest, 2200);
    EXPECT_LT(batches, 50001); // observers hear of a batch once, not of every line
    for (const LogLine& line : process.lines()) {
        if (line.source == LogLine::Source::standardOutput) {
            EXPECT_EQ(line.text, QString::number(line.id));
        }
    }
}

TEST(ProcessManagerLog, OutputThatPilesUpWhileTheMainThreadIsBusyKeepsTheSameLines)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    const QString written = environment.root() + QStringLiteral("/written");
    // Odd numbers on standard output, even ones on standard error, then a mark that all is out.
    manager.start(appEntry(QStringLiteral("app"),
                           QStringLiteral("seq 1 100000 | awk '{ print > (NR % 2 ? "
                                          "\"/dev/stdout\" : \"/dev/stderr\") }'; touch ")
                               + written,
                           environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    int changes = 0;
    QObject::connect(&process, &AppProcess::linesChanged, [&] { ++changes; });
    // The main thread looks away until the app has written everything, as a busy one would, and
    // a moment more for the readers to take the rest in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!QFile::exists(written) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(waitUntilInactive(process));

    // Start line, 100000 output lines, end line, as if appended one by one.
    EXPECT_EQ(process.nextLineID(), 100002);
    EXPECT_EQ(ids(process), expectedIDs(100002));
    for (const LogLine& line : process.lines()) {
        if (line.source == LogLine::Source::system)
            continue;
        EXPECT_EQ(line.source, line.text.toInt() % 2 == 1 ? LogLine::Source::standardOutput
                                                          : LogLine::Source::standardError)
            << line.text.toStdString();
    }
    // What piled up reaches observers in a few steps, not in one per read.
    EXPECT_LE(changes, 20);
}

TEST(ProcessManagerLog, ClearingKeepsTheSequence)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(appEntry(QStringLiteral("app"), QStringLiteral("echo one"), environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    const qint64 next = process.nextLineID();
    QSignalSpy changes(&process, &AppProcess::linesChanged);
    manager.clearLog(QStringLiteral("app"));
    EXPECT_TRUE(process.lines().isEmpty());
    EXPECT_EQ(changes.size(), 1);
    manager.clearLog(QStringLiteral("app")); // already empty: no change
    EXPECT_EQ(changes.size(), 1);
    manager.clearLog(QStringLiteral("unknown"));
    EXPECT_EQ(manager.existingProcess(QStringLiteral("unknown")), nullptr);

    manager.start(appEntry(QStringLiteral("app"), sleeper, environment.root()));
    ASSERT_EQ(process.lines().size(), 1);
    EXPECT_EQ(process.lines().at(0).id, next);
    EXPECT_EQ(process.nextLineID(), next + 1);
    ASSERT_TRUE(waitUntilReady(process));
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

TEST(ProcessManagerLog, LongLinesKeepTheLogWithinItsBytes)
{
    struct Case
    {
        const char* what;
        QChar character;
        bool busy; // the main thread looks away until the app has written everything
        bool full; // the log ends trimmed to what it keeps
    };
    // Waiting output is bounded in bytes read, the log in UTF-16: three-byte characters that
    // piled up (a flood piles up between two takes) decode to less than the log keeps, and must
    // still leave no gap in the ids.
    const Case cases[] = {
        {"plain, taken in as it comes", u'x', false, true},
        {"plain, piled up", u'x', true, true},
        {"euro signs, taken in as they come", QChar(0x20ac), false, false},
        {"euro signs, piled up", QChar(0x20ac), true, false},
    };
    for (const Case& c : cases) {
        const TestEnvironment environment;
        ProcessManager manager(std::nullopt);
        const QString written = environment.root() + QStringLiteral("/written");
        manager.start(
            appEntry(QStringLiteral("app"),
                     numberedLongLines(c.character) + QStringLiteral("; touch ") + written,
                     environment.root()));
        AppProcess& process = *manager.process(QStringLiteral("app"));
        qint64 largest = 0;
        QObject::connect(&process, &AppProcess::linesChanged,
                         [&] { largest = std::max(largest, process.textBytes()); });
        if (c.busy) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (!QFile::exists(written) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(waitUntilInactive(process)) << c.what;

        // Start line, 300 lines, end line; the oldest went, and the ids run on without a gap.
        EXPECT_EQ(process.nextLineID(), 302) << c.what;
        const QList<LogLine>& lines = process.lines();
        ASSERT_GE(lines.size(), 2) << c.what;
        EXPECT_LT(lines.size(), 300) << c.what;
        EXPECT_EQ(lines.constLast().id, 301) << c.what;
        const QString repeated(60000 / QString(c.character).toUtf8().size(), c.character);
        qint64 shown = 0; // the output lines' text
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines.at(i).id, lines.constLast().id - (lines.size() - 1 - i)) << c.what;
            if (lines.at(i).source == LogLine::Source::standardOutput) {
                shown += lines.at(i).text.size() * qint64{sizeof(QChar)};
                EXPECT_EQ(lines.at(i).text,
                          QString::number(lines.at(i).id) + QLatin1Char(' ') + repeated)
                    << c.what;
            }
        }
        EXPECT_LE(largest, AppProcess::maximumBytes) << c.what;
        // What the log counts is what its texts hold, and that is about what they show.
        EXPECT_LE(shown, process.textBytes()) << c.what;
        EXPECT_LT(process.textBytes(), shown + shown / 4 + 1024) << c.what;
        // Trimmed to what it keeps, not emptied: at most one more line would have fitted.
        if (c.full) {
            EXPECT_GT(shown, AppProcess::keptBytes - 2 * repeated.size() * 2) << c.what;
        }
    }
}

TEST(ProcessManagerLog, ClearingALogOfLongLinesLetsGoOfItsMemory)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(appEntry(QStringLiteral("app"), numberedLongLines(QStringLiteral("x")),
                           environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    const qint64 next = process.nextLineID();
    manager.clearLog(QStringLiteral("app"));
    EXPECT_TRUE(process.lines().isEmpty());
    EXPECT_EQ(process.lines().capacity(), 0);
    EXPECT_EQ(process.textBytes(), 0);

    manager.start(
        appEntry(QStringLiteral("app"), QStringLiteral("echo again"), environment.root()));
    ASSERT_TRUE(waitUntilInactive(process));
    ASSERT_FALSE(process.lines().isEmpty());
    EXPECT_EQ(process.lines().constFirst().id, next);
    qint64 held = 0;
    for (const LogLine& line : process.lines())
        held += AppProcess::textBytes(line);
    EXPECT_EQ(process.textBytes(), held);
}

TEST(ProcessManagerLog, TheLogsOfRemovedAppsAreCleared)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    const AppEntry kept =
        appEntry(QStringLiteral("kept"), QStringLiteral("echo one"), environment.root());
    const AppEntry removed =
        appEntry(QStringLiteral("removed"), QStringLiteral("echo two"), environment.root());
    manager.start(kept);
    manager.start(removed);
    ASSERT_TRUE(waitUntilInactive(*manager.process(kept.id)));
    ASSERT_TRUE(waitUntilInactive(*manager.process(removed.id)));
    const QStringList keptLines = texts(*manager.process(kept.id));
    manager.clearLogsOfAppsOtherThan({kept});
    EXPECT_EQ(texts(*manager.process(kept.id)), keptLines);
    EXPECT_TRUE(manager.process(removed.id)->lines().isEmpty());
}

TEST(ProcessManagerLog, KeepsColoursBesideThePlainText)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(appEntry(QStringLiteral("app"),
                           QStringLiteral(R"(printf '\033[32mgreen\033[0m text\033[2K\nplain\n')"),
                           environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    ASSERT_GE(process.lines().size(), 3);
    const LogLine& coloured = process.lines().at(1);
    EXPECT_EQ(coloured.text, QStringLiteral("green text"));
    EXPECT_EQ(coloured.styledText, QStringLiteral("\x1b[32mgreen\x1b[0m text"));
    const LogLine& plain = process.lines().at(2);
    EXPECT_EQ(plain.text, QStringLiteral("plain"));
    EXPECT_TRUE(plain.styledText.isEmpty());
    EXPECT_TRUE(process.lines().at(0).styledText.isEmpty()); // the start line
}

TEST(ProcessManagerLog, OutputAfterTheExitStillLands)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    // The background child outlives the shell and writes after the exit was handled.
    manager.start(appEntry(QStringLiteral("app"), QStringLiteral("(sleep 2; echo late) & exit 0"),
                           environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    ASSERT_TRUE(waitUntil([&] { return texts(process).contains(QStringLiteral("late")); }, 15000));
    EXPECT_EQ(texts(process).constLast(), QStringLiteral("late"));
}

} // namespace
