/*
 * Tests the get_logs tool against apps run to completion through the fixture's process manager:
 * how many lines it returns, how it prefixes each line by source, and how it masks values taken
 * from the app's env files. The helpers rebuild the expected unmasked view straight from the
 * process record, so each test compares the tool's answer with what the record holds. A run must
 * end before any call, because the tests read the last lines and expect the closing system line to
 * be in place.
 */
#include "../MCPServiceFixture.h"
#include "agents/tools/MCPAppReports.h"
#include "agents/tools/MCPText.h"

#include <functional>

namespace {

// The log as get_logs shows it, with masking left out.
QStringList shownLines(const AppProcess& process)
{
    QStringList lines;
    for (const LogLine& line : process.lines()) {
        switch (line.source) {
        case LogLine::Source::standardOutput:
            lines.append(line.text);
            break;
        case LogLine::Source::standardError:
            // A stderr line "oops" becomes "[stderr] oops", the exact string the first test looks
            // for.
            lines.append(QStringLiteral("[stderr] ") + line.text);
            break;
        case LogLine::Source::system:
            lines.append(QStringLiteral("[orvane] ") + line.text);
            break;
        }
    }
    return lines;
}

// A value that is not an array gives an empty list, and a non-string element turns into an empty
// string through toString.
QStringList strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue element : value.toArray())
        list.append(element.toString());
    return list;
}

} // namespace

class AppReadToolsLogsTest : public MCPServiceFixture
{
protected:
    // Runs the app's command to its end through the process manager. `midway`, when given,
    // runs once the log holds `midwayLine`.
    AppProcess* run(const AppEntry& entry, const QString& midwayLine = {},
                    const std::function<void()>& midway = {})
    {
        processes.start(entry);
        AppProcess* record = processes.process(entry.id);
        // With no midway action the run only waits for the end. With one, the action runs after
        // the first wait even if that wait timed out, because EXPECT_TRUE does not stop the test.
        if (midway) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    const QList<LogLine>& lines = record->lines();
                    // Only the last line is checked, so the midway line must be the newest one
                    // when the poll sees it. For the job test that is "2500", the last number seq
                    // prints before the loop starts waiting.
                    return !lines.isEmpty() && lines.last().text == midwayLine;
                },
                15000));
            midway();
        }
        // Finished once it is no longer active and its end is the last line written.
        EXPECT_TRUE(waitUntil(
            [&] {
                const QList<LogLine>& lines = record->lines();
                // The end counts only once the process is inactive, there is more than one line,
                // and a system line is last. Being inactive alone can be seen before that closing
                // line is written.
                return !record->isActive() && lines.size() > 1
                       && lines.last().source == LogLine::Source::system;
            },
            15000));
        return record;
    }

    // The last `count` lines that get_logs gives for the app named `app`.
    QStringList logLines(const QString& app, int count)
    {
        // Only the structured "lines" array is read and the text is ignored. A missing key gives
        // an empty list.
        return strings(
            data(call(QStringLiteral("get_logs"),
                      QJsonObject{{QStringLiteral("app"), app}, {QStringLiteral("lines"), count}}))
                .value(QStringLiteral("lines")));
    }
};

TEST_F(AppReadToolsLogsTest, LinesAreCountedClampedAndPrefixedBySource)
{
    const QString path = folder(QStringLiteral("job"));
    // Standard output and standard error have no order between them: the stderr line is
    // written only once the whole flood has been read, so the log cap cannot trim it.
    const AppEntry job =
        app(QStringLiteral("job"), QStringLiteral("Job"), path,
            QStringLiteral("seq 1 2500; while [ ! -e go ]; do sleep 0.05; done; echo oops >&2"));
    setApps({job});
    makeService();
    AppProcess* record =
        run(job, QStringLiteral("2500"), [&] { writeFile(path + QStringLiteral("/go"), {}); });
    const QStringList all = shownLines(*record);
    // At least 2000 lines are needed for the 5000 case, which is clamped to 2000 and takes that
    // many lines from the end of this list.
    ASSERT_GE(all.size(), 2000);
    ASSERT_TRUE(all.contains(QStringLiteral("[stderr] oops")));
    // The closing system line is last, so every case's tail ends with it.
    ASSERT_TRUE(all.last().startsWith(QStringLiteral("[orvane] ")));

    struct Case
    {
        // No value means the "lines" argument is left out of the call.
        std::optional<QJsonValue> lines;
        qsizetype expected;
    };
    // Together the cases show the rules. The count defaults to 200 when it is absent or not a
    // number, a numeric string is parsed, a fraction is cut down (2.9 gives 2), and the result is
    // held between 1 and 2000.
    const QList<Case> cases{
        {std::nullopt, 200},
        {QJsonValue(0), 1},
        {QJsonValue(-5), 1},
        {QJsonValue(5000), 2000},
        {QJsonValue(QStringLiteral("15")), 15},
        {QJsonValue(2.9), 2},
        {QJsonValue(QStringLiteral("abc")), 200},
        {QJsonValue(true), 200},
    };
    for (const Case& c : cases) {
        QJsonObject arguments{{QStringLiteral("app"), QStringLiteral("job")}};
        if (c.lines)
            arguments.insert(QStringLiteral("lines"), *c.lines);
        // Each expected list is the tail of the rebuilt log. With 15 expected and, say, 2004
        // lines, mid(1989) takes the last 15.
        const QStringList expected = all.mid(all.size() - c.expected);
        // The text is the same lines joined by newlines, and the data repeats the app and the
        // lines as an array.
        EXPECT_JSON_EQ(call(QStringLiteral("get_logs"), arguments),
                       expectedResult(expected.join(QLatin1Char('\n')),
                                      QJsonObject{{QStringLiteral("app"), QStringLiteral("job")},
                                                  {QStringLiteral("lines"),
                                                   QJsonArray::fromStringList(expected)}}));
    }
}

TEST_F(AppReadToolsLogsTest, AnAppNeverStartedHasNoOutput)
{
    // The app is registered but never started. The answer is a plain message, not an error, with
    // an empty lines array.
    setApps({app(QStringLiteral("web"), QStringLiteral("web"), folder(QStringLiteral("web")))});
    EXPECT_JSON_EQ(call(QStringLiteral("get_logs"),
                        QJsonObject{{QStringLiteral("app"), QStringLiteral("web")}}),
                   expectedResult(QStringLiteral("No output for web: it has not been started from "
                                                 "Orvane Deploy since the app opened."),
                                  QJsonObject{{QStringLiteral("app"), QStringLiteral("web")},
                                              {QStringLiteral("lines"), QJsonArray()}}));
}

TEST_F(AppReadToolsLogsTest, SensitiveValuesOfFourCharactersOrMoreAreMaskedWhole)
{
    const QString path = folder(QStringLiteral("api"));
    // Only values of four characters or more are masked: abc (three characters) stays visible
    // while tok123, abc12 and abc123456 are hidden. PORT's 3000 also stays visible even though it
    // has four characters, so the key matters too.
    writeFile(path + QStringLiteral("/.env"),
              "API_TOKEN=tok123\nSHORT_KEY=abc\nA_SECRET=abc12\nB_SECRET=abc123456\nPORT=3000\n");
    const AppEntry api =
        app(QStringLiteral("api"), QStringLiteral("API"), path,
            QStringLiteral("echo 'auth tok123 short abc port 3000'; echo 'abc123456 abc12'"));
    setApps({api});
    makeService();
    run(api);
    const QString mask = MCPText::mask;
    // Three lines come back: the two echoed lines and the closing system line.
    const QStringList lines = logLines(QStringLiteral("api"), 3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("auth ") + mask + QStringLiteral(" short abc port 3000"));
    // abc12 is a prefix of abc123456. Each is still replaced whole, so no "3456" is left after a
    // mask.
    EXPECT_EQ(lines.at(1), mask + QLatin1Char(' ') + mask);
    // The expected list runs from longest to shortest: 9, 6 and then 5 characters.
    EXPECT_EQ(MCPAppReports::sensitiveValues(service->toolContext(), api),
              (QStringList{QStringLiteral("abc123456"), QStringLiteral("tok123"),
                           QStringLiteral("abc12")}));

    // Allowed by the user: shown as they are.
    ASSERT_TRUE(settings.setAllowSensitiveValues(true));
    const QStringList shown = logLines(QStringLiteral("api"), 3);
    EXPECT_EQ(shown.at(0), QStringLiteral("auth tok123 short abc port 3000"));
    // Once values are allowed, the sensitive list is empty, so there is nothing to mask.
    EXPECT_TRUE(MCPAppReports::sensitiveValues(service->toolContext(), api).isEmpty());
}

TEST_F(AppReadToolsLogsTest, OverriddenAndDuplicateSecretsAreMaskedToo)
{
    const QString path = folder(QStringLiteral("api"));
    // The app prints the secret of .env.local and the second definition of a duplicate key,
    // neither of which wins the merge.
    writeFile(path + QStringLiteral("/.env"), "API_TOKEN=first-token\nDB_PASSWORD=winner\n"
                                              "DB_PASSWORD=duplicate\n");
    // API_TOKEN in .env.local overrides the one in .env, and DB_PASSWORD is defined twice. All
    // four values are expected masked, not only the ones in effect.
    writeFile(path + QStringLiteral("/.env.local"), "API_TOKEN=local-token\n");
    const AppEntry api = app(QStringLiteral("api"), QStringLiteral("API"), path,
                             QStringLiteral("echo 'local-token duplicate first-token winner'"));
    setApps({api});
    makeService();
    run(api);
    const QString mask = MCPText::mask;
    // Two lines come back: the echoed line first, then the closing system line.
    const QStringList lines = logLines(QStringLiteral("api"), 2);
    ASSERT_FALSE(lines.isEmpty());
    // The echo has four words, so four masks are joined by spaces.
    EXPECT_EQ(lines.first(), QStringList(4, mask).join(QLatin1Char(' ')));
}
