/*
 * Exercises LogModel against real child processes started by ProcessManager, checking that its
 * rows mirror an AppProcess's capped list of lines. Output is driven in batches with steppedWriter
 * and releaseStep. Rows are brought up to date either by calling update() by hand after
 * setLive(false) or by the model's own timer. Recorder and QAbstractItemModelTester check that an
 * update reports its changes as a single removal from the front and a single insertion at the end.
 * Other tests cover clearing, switching to another process through a reset, catching up when going
 * live, and the cut-down cached row of a very long coloured line.
 */
#include "ui/log/LogModel.h"

#include "LogTestSupport.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Every row shows the log's line at the same position.
void expectRowsMatchTheLog(const LogModel& model, const AppProcess& process)
{
    // Compares the row count, then each row's line ID and plain text, with the process's lines.
    // ASSERT stops at the first mismatch, so one bad row does not flood the output.
    ASSERT_EQ(model.rowCount(), process.lines().size());
    for (int row = 0; row < model.rowCount(); ++row) {
        ASSERT_EQ(model.lineID(row), process.lines().at(row).id) << row;
        ASSERT_EQ(model.plainText(row), process.lines().at(row).text) << row;
    }
}

struct Change
{
    int removedFirst = -1;
    int removedLast = -1;
    int insertedFirst = -1;
    int insertedLast = -1;
};

// Collects the (first, last) pair of every rowsRemoved and rowsInserted signal in emission order,
// so a test can count the signals and compare their ranges. clear() forgets what has been recorded
// so far.
class Recorder
{
public:
    explicit Recorder(LogModel& model)
    {
        QObject::connect(&model, &LogModel::rowsRemoved, [this](const QModelIndex&, int f, int l) {
            removals.append({f, l});
        });
        QObject::connect(&model, &LogModel::rowsInserted, [this](const QModelIndex&, int f, int l) {
            insertions.append({f, l});
        });
    }
    QList<QPair<int, int>> removals;
    QList<QPair<int, int>> insertions;
    void clear()
    {
        removals.clear();
        insertions.clear();
    }
};

} // namespace

TEST(LogModel, FollowsTheCappedLogWithRowsInsertedAtTheEndAndRemovedFromTheFront)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(
        appEntry(QStringLiteral("app"), steppedWriter({1500, 800, 700}), environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    LogModel model;
    // The tester checks every row change against the item model rules and aborts at the first
    // violation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setProcess(&process);
    // Only the updates below move rows: the model's own 16 ms timer would add updates of its own
    // whenever lines arrive in more than one piece.
    model.setLive(false);
    Recorder recorder(model);

    // A last line numbered 1500 means the first batch is in. Row 0 holds the start line, so there
    // is one more row than numbered lines.
    ASSERT_TRUE(waitUntil([&] { return lastLineNumber(process) == 1500; }, 15000));
    model.update();
    expectRowsMatchTheLog(model, process);
    // The first ID and row count are saved so the trim can be measured as a difference of line IDs
    // after the next update.
    const qint64 firstBefore = model.lineID(0);
    const int rowsBefore = model.rowCount();
    // A row drawn before the trim keeps its text until the rows catch up.
    const QString firstText = model.styledLine(0).text;
    recorder.clear();

    releaseStep(environment.root(), 1);
    ASSERT_TRUE(waitUntil([&] { return lastLineNumber(process) == 2300; }, 15000));
    EXPECT_EQ(model.rowCount(), rowsBefore); // nothing moves before the update
    EXPECT_EQ(model.styledLine(0).text, firstText);
    EXPECT_EQ(model.line(0), nullptr); // the log itself has dropped it
    model.update();
    expectRowsMatchTheLog(model, process);
    // The test relies on line IDs being consecutive, so the gap between the old and new first IDs
    // is the number of rows dropped. For example, if the first ID moves from 0 to 300, rows 0 to
    // 299 must go in one removal.
    const auto trimmed = static_cast<int>(model.lineID(0) - firstBefore);
    ASSERT_GT(trimmed, 0);
    ASSERT_EQ(recorder.removals.size(), 1);
    EXPECT_EQ(recorder.removals.at(0), qMakePair(0, trimmed - 1));
    ASSERT_EQ(recorder.insertions.size(), 1);
    // The insertion starts right after the surviving old rows, at rowsBefore - trimmed, and runs
    // to the new last row.
    EXPECT_EQ(recorder.insertions.at(0), qMakePair(rowsBefore - trimmed, model.rowCount() - 1));
    recorder.clear();

    // Several trims happen between two updates: still one removal from the front, one insertion.
    releaseStep(environment.root(), 2);
    ASSERT_TRUE(waitUntil([&] { return lastLineNumber(process) == 3000; }, 15000));
    model.update();
    expectRowsMatchTheLog(model, process);
    EXPECT_EQ(recorder.removals.size(), 1);
    EXPECT_EQ(recorder.insertions.size(), 1);

    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    // After stopping, a final update must still leave the rows matching the log.
    model.update();
    expectRowsMatchTheLog(model, process);
}

TEST(LogModel, ClearingRemovesEveryRowAndTheNextLineComesBackAsOne)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(appEntry(QStringLiteral("app"), steppedWriter({10, 1}), environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    LogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setProcess(&process);
    ASSERT_TRUE(waitUntil([&] { return lastLineNumber(process) == 10; }, 15000));
    model.update();
    // Ten output lines plus the start line give 11 rows.
    ASSERT_EQ(model.rowCount(), 11);
    // This is read before clearing. The first line after the clear must carry exactly this ID, so
    // clearing neither resets nor uses up line IDs.
    const qint64 next = process.nextLineID();

    Recorder recorder(model);
    manager.clearLog(QStringLiteral("app"));
    model.update();
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(recorder.removals.size(), 1);
    // The clear arrives as one removal covering all 11 rows.
    EXPECT_EQ(recorder.removals.at(0), qMakePair(0, 10));

    releaseStep(environment.root(), 1);
    ASSERT_TRUE(waitUntil([&] { return lastLineNumber(process) == 11; }, 15000));
    model.update();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.lineID(0), next);
    EXPECT_EQ(model.plainText(0), QStringLiteral("line 11"));
    manager.stop(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
}

TEST(LogModel, AFloodReachesTheViewAtMostOncePerInterval)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    // seq writes 300000 lines quickly enough that they reach the process in more than one batch,
    // while the model stays live and updates on its own timer.
    manager.start(
        appEntry(QStringLiteral("app"), QStringLiteral("seq 1 300000"), environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    LogModel model;
    model.setProcess(&process);
    int batches = 0;
    int updates = 0;
    QObject::connect(&process, &AppProcess::linesChanged, [&] { ++batches; });
    QObject::connect(&model, &LogModel::rowsInserted, [&] { ++updates; });
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(waitUntilInactive(process, 60000));
    const qint64 took = elapsed.elapsed();
    // The process being inactive does not mean the rows are current; they can lag until the
    // model's next update.
    ASSERT_TRUE(waitForOutput([&] { return model.rowCount() == process.lines().size(); }));
    expectRowsMatchTheLog(model, process);
    EXPECT_GT(batches, 1);
    // Each updateInterval may add at most one insertion, with two more allowed at the edges of the
    // measured span. At 16 ms, a 1000 ms run allows 1000 / 16 + 2 = 64 updates.
    EXPECT_LE(updates, took / LogModel::updateInterval.count() + 2);
}

TEST(LogModel, CatchesUpInOneUpdateWhenItGoesLive)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(
        appEntry(QStringLiteral("app"), QStringLiteral("seq 1 5000"), environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    LogModel model;
    model.setProcess(&process);
    model.setLive(false);
    const int shown = model.rowCount(); // the start line, there before the model
    Recorder recorder(model);
    ASSERT_TRUE(waitUntilInactive(process, 30000));
    // Lets pending events and timers run. While the model is not live, none of them may add rows.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), shown);
    EXPECT_TRUE(recorder.insertions.isEmpty());

    // Going live must bring the rows up to date at once, since they are compared right after: all
    // waiting lines come as one insertion.
    model.setLive(true);
    expectRowsMatchTheLog(model, process);
    EXPECT_EQ(recorder.insertions.size(), 1);
}

TEST(LogModel, ShowsAnotherAppsLogAfterAReset)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(appEntry(QStringLiteral("a"), QStringLiteral("echo from a"), environment.root()));
    manager.start(appEntry(QStringLiteral("b"), QStringLiteral("echo from b; echo again"),
                           environment.root()));
    AppProcess& a = *manager.process(QStringLiteral("a"));
    AppProcess& b = *manager.process(QStringLiteral("b"));
    ASSERT_TRUE(waitUntilInactive(a));
    ASSERT_TRUE(waitUntilInactive(b));
    LogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setProcess(&a);
    expectRowsMatchTheLog(model, a);
    // A change of process is reported as a model reset rather than as row removals and insertions.
    // Setting a null process leaves no rows.
    QSignalSpy resets(&model, &LogModel::modelReset);
    model.setProcess(&b);
    EXPECT_EQ(resets.size(), 1);
    expectRowsMatchTheLog(model, b);
    model.setProcess(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(LogModel, ARowOfALongColouredLineKeepsOnlyWhatItShows)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    // One line of 60000 'x' characters between a green colour code and its reset.
    manager.start(appEntry(
        QStringLiteral("app"),
        QStringLiteral(
            R"(printf '\033[32m'; head -c 60000 /dev/zero | tr '\000' x; printf '\033[0m\n')"),
        environment.root()));
    AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    LogModel model;
    model.setProcess(&process);
    ASSERT_GE(model.rowCount(), 2);
    // Row 1, because row 0 is the start line.
    const StyledLine& shown = model.styledLine(1);
    // The shown text keeps shownColumns characters and gains an ellipsis (U+2026), while its runs
    // still carry the colour.
    EXPECT_EQ(shown.text, QString(LogModel::shownColumns, u'x') + QChar(0x2026));
    ASSERT_FALSE(shown.runs.isEmpty());
    // The row is cached while the log holds the line: the whole line's room must not come along.
    EXPECT_LT(shown.text.capacity(), 2 * LogModel::shownColumns);
    // plainText still returns the whole line from the log, so only the drawn row is shortened.
    EXPECT_EQ(model.plainText(1), QString(60000, u'x'));
}
