#include "ProcessManagerTestSupport.h"

#include "ChildGroup.h"
#include "PostedEvents.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Status = AppProcess::Status;

TEST(ProcessManagerExit, AMissingFolderFailsTheStart)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    ProcessManager manager(registry);
    const QString folder = environment.root() + QStringLiteral("/deleted");
    manager.start(appEntry(QStringLiteral("web"), QStringLiteral("echo hi"), folder));
    const AppProcess& process = *manager.process(QStringLiteral("web"));
    EXPECT_EQ(texts(process), (QStringList{QStringLiteral("▶ Avvio di «echo hi» in ") + folder,
                                           QStringLiteral("✕ Impossibile avviare il processo: ")
                                               + QString::fromLocal8Bit(strerror(ENOENT))}));
    EXPECT_EQ(process.status(), Status::failed(-1));
    EXPECT_EQ(process.runner(), nullptr);
    EXPECT_EQ(manager.activeCount(), 0);
    EXPECT_TRUE(registry.load().isEmpty());
}

struct ExitCase
{
    const char* command;
    QString lastLine;
    Status status;
    std::optional<QString> reason;
};

TEST(ProcessManagerExit, EndsOnTheirOwn)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    const QList<ExitCase> cases{
        {"echo out; echo err >&2", QStringLiteral("● Processo terminato"), Status::stopped(),
         std::nullopt},
        {"exit 2", QStringLiteral("✕ Processo terminato con codice 2"), Status::failed(2),
         QStringLiteral("Codice di uscita 2")},
        {"kill -9 $$", QStringLiteral("✕ Processo terminato dal segnale 9"), Status::failed(137),
         QStringLiteral("Terminata dal segnale 9 (Killed)")},
        // Without a stop request, the code a shell gives for a command ended by SIGTERM is
        // only a code.
        {"exit 143", QStringLiteral("✕ Processo terminato con codice 143"), Status::failed(143),
         QStringLiteral("Codice di uscita 143")},
    };
    for (const ExitCase& c : cases) {
        ProcessManager manager(registry);
        QSignalSpy unexpected(&manager, &ProcessManager::unexpectedExit);
        const AppEntry entry =
            appEntry(QStringLiteral("app"), QString::fromUtf8(c.command), environment.root());
        manager.start(entry);
        const AppProcess& process = *manager.process(entry.id);
        ASSERT_TRUE(waitUntilInactive(process)) << c.command;
        EXPECT_EQ(systemTexts(process).constLast(), c.lastLine) << c.command;
        EXPECT_EQ(process.status(), c.status) << c.command;
        deliverPostedEvents(); // the exit report is the runner's last message
        ASSERT_EQ(unexpected.size(), c.reason ? 1 : 0) << c.command;
        if (c.reason) {
            EXPECT_EQ(unexpected.at(0), (QVariantList{entry.id, entry.name, *c.reason}));
        }
        EXPECT_TRUE(registry.load().isEmpty()) << c.command;
    }
}

TEST(ProcessManagerExit, OutputOfBothStreamsReachesTheLog)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    manager.start(appEntry(QStringLiteral("app"), QStringLiteral("echo out; echo err >&2"),
                           environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_TRUE(waitUntilInactive(process));
    QList<std::pair<LogLine::Source, QString>> seen;
    for (const LogLine& line : process.lines())
        seen.append({line.source, line.text});
    EXPECT_TRUE(seen.contains(std::pair(LogLine::Source::standardOutput, QStringLiteral("out"))));
    EXPECT_TRUE(seen.contains(std::pair(LogLine::Source::standardError, QStringLiteral("err"))));
    for (qsizetype i = 0; i < process.lines().size(); ++i)
        EXPECT_EQ(process.lines().at(i).id, i);
}

TEST(ProcessManagerExit, AShellKilledFromOutsideIsReportedOnce)
{
    const TestEnvironment environment;
    ProcessManager manager(std::nullopt);
    QSignalSpy unexpected(&manager, &ProcessManager::unexpectedExit);
    manager.start(
        appEntry(QStringLiteral("app"), QStringLiteral("sleep 60; true"), environment.root()));
    const AppProcess& process = *manager.process(QStringLiteral("app"));
    ASSERT_NE(process.runner(), nullptr);
    ::kill(process.runner()->pid(), SIGKILL);
    ASSERT_TRUE(waitUntilInactive(process));
    EXPECT_EQ(process.status(), Status::failed(137));
    EXPECT_EQ(systemTexts(process).constLast(),
              QStringLiteral("✕ Processo terminato dal segnale 9"));
    deliverPostedEvents(); // the exit report is the runner's last message
    ASSERT_EQ(unexpected.size(), 1);
    EXPECT_EQ(unexpected.at(0).at(2).toString(),
              QStringLiteral("Terminata dal segnale 9 (Killed)"));
}

TEST(ProcessManagerExit, TheRegistryHoldsTheGroupWhileItRuns)
{
    const TestEnvironment environment;
    const RunningRegistry registry;
    writeFile(registry.filePath(), "{ corrupt");
    ProcessManager manager(registry);
    QSignalSpy counts(&manager, &ProcessManager::activeCountChanged);
    const AppEntry entry = appEntry(QStringLiteral("app"), sleeper, environment.root());
    const QDateTime before = QDateTime::currentDateTimeUtc();
    manager.start(entry);
    const AppProcess& process = *manager.process(entry.id);
    ASSERT_EQ(process.status(), Status::running());
    const qint32 pid = process.runner()->pid();
    const QList<RunningRecord> records = registry.load();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).appID, entry.id);
    EXPECT_EQ(records.at(0).pid, pid);
    EXPECT_EQ(records.at(0).pgid, pid);
    EXPECT_EQ(records.at(0).command, entry.command);
    EXPECT_EQ(records.at(0).folder, entry.folder);
    EXPECT_GE(records.at(0).startedAt, before.addMSecs(-1));
    EXPECT_EQ(manager.runningGroups(), (QHash<qint32, QString>{{pid, entry.id}}));
    EXPECT_EQ(manager.activeCount(), 1);
    EXPECT_TRUE(manager.hasActive());

    manager.start(entry); // already active: nothing happens
    EXPECT_EQ(process.runner()->pid(), pid);
    EXPECT_EQ(systemTexts(process).size(), 1);

    ASSERT_TRUE(waitUntilReady(process));
    manager.stop(entry.id);
    ASSERT_TRUE(waitUntilInactive(process));
    EXPECT_TRUE(registry.load().isEmpty());
    EXPECT_TRUE(manager.runningGroups().isEmpty());
    EXPECT_EQ(counts.size(), 2);
    EXPECT_EQ(counts.at(1).at(0).toInt(), 0);
}

} // namespace
