/*
 * Builds the world each scene runs in. The store, process manager, address resolver, readiness
 * tracker, port guard and other objects all sit under one root folder, and the constructor wires
 * them together by pointer. addDemoApps registers six apps with real shell commands, starts some
 * of them and waits on their output or status, so each app reaches its state before a scene
 * pictures it. waitUntil and settle drive the Qt event loop by hand, which is how scenes wait for
 * asynchronous work without a running exec loop. The destructor stops the started apps before the
 * members go away.
 */
#include "SceneStage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <chrono>
#include <cstdlib>

// Each member is handed pointers only to members declared before it in the header, which C++
// constructs first, so the declaration order there must be kept.
SceneStage::SceneStage(QString root)
    : m_root(std::move(root))
    , m_store(m_root + QStringLiteral("/apps.json"))
    , m_processManager(std::nullopt)
    , m_envEditors(m_root + QStringLiteral("/env-backups"))
    , m_addresses(&m_store, &m_envEditors, &m_processManager)
    , m_readiness(&m_processManager)
    , m_orphanMonitor(std::nullopt)
    // Nobody answers the guard in a picture: a port found taken leaves its app stopped.
    , m_portGuard(&m_processManager, &m_store, std::make_shared<HeadlessPrompter>())
{
    // QDir::mkpath also creates missing parents, for example scenes/<name> under the sandbox.
    QDir().mkpath(m_root);
}

SceneStage::~SceneStage()
{
    // The 10 s limit of the wait is longer than the 6 s given to stopAll, so the stop has its
    // whole grace before waitUntil gives up and ends the program.
    const QCoro::Task<> stopping = m_processManager.stopAll(std::chrono::seconds(6));
    waitUntil([&stopping] { return stopping.isReady(); }, "every demo app stopped", 10000);
}

UIContext SceneStage::context()
{
    // The returned context holds references into this stage's members, so it must not outlive the
    // stage.
    return UIContext{.store = m_store,
                     .processManager = m_processManager,
                     .browsers = m_browsers,
                     .envEditors = m_envEditors,
                     .addresses = m_addresses,
                     .readiness = m_readiness,
                     .router = m_router,
                     .portGuard = &m_portGuard,
                     .orphanMonitor = &m_orphanMonitor,
                     .portWatch = &m_portWatch};
}

AppEntry SceneStage::addApp(const QString& name, const QString& command,
                            const std::optional<QString>& url, const QByteArray& envFile)
{
    // The folder comes from the name alone, so two apps with the same name would share one project
    // folder.
    const QString folder =
        m_root + QStringLiteral("/progetti/") + AppStore::makeIdentifier(name, {});
    QDir().mkpath(folder);
    if (!envFile.isEmpty()) {
        QFile file(folder + QStringLiteral("/.env"));
        // A short write counts as a failure too, since a truncated .env would change what the app
        // reads.
        if (!file.open(QIODevice::WriteOnly) || file.write(envFile) != envFile.size())
            qFatal("Cannot write the demo .env file of %s", qPrintable(name));
    }
    AppEntry entry;
    entry.name = name;
    entry.folder = folder;
    entry.command = command;
    entry.url = url;
    const auto added = m_store.add(entry);
    // A refused registration ends the program with the store's reason.
    if (!added)
        qFatal("Cannot register the demo app %s: %s", qPrintable(name),
               qPrintable(added.error().description()));
    // Returns the entry as the store registered it, which carries the id later used to look up its
    // process.
    return *added;
}

void SceneStage::startAndWaitFor(const AppEntry& entry, const QString& line)
{
    m_processManager.start(entry);
    // The process is looked up right after start; the lambda keeps only this pointer and the line
    // it searches for.
    AppProcess* process = m_processManager.process(entry.id);
    waitUntil(
        [process, line] {
            // The app's own output: the start line quotes the whole command.
            for (const LogLine& logged : process->lines()) {
                if (logged.source == LogLine::Source::standardOutput && logged.text.contains(line))
                    return true;
            }
            return false;
        },
        qPrintable(entry.name + QStringLiteral(" writes ") + line));
}

SceneStage::DemoApps SceneStage::addDemoApps()
{
    DemoApps apps;
    // Prints coloured lines to standard output and a warning to standard error, then exec sleep
    // keeps it running; its .env supplies the PORT its url refers to.
    apps.webFrontend = addApp(
        QStringLiteral("Web frontend"),
        QStringLiteral("printf '\\033[1;32m  VITE\\033[0m v5.2.0  \\033[32mready\\033[0m in 412 "
                       "ms\\n'; printf '  \\033[36m➜\\033[0m  Local:   "
                       "\\033[36mhttp://localhost:5173/\\033[0m\\n'; printf "
                       "'\\033[33mwarning\\033[0m: chunk size above 500 kB\\n' >&2; exec sleep 60"),
        QStringLiteral("http://localhost:${PORT}"), "PORT=5173\n");
    // Never started; its url falls back to 8080 when API_PORT is unset.
    apps.api = addApp(QStringLiteral("API server"), QStringLiteral("npm run dev"),
                      QStringLiteral("http://localhost:${API_PORT:-8080}/health"));
    // Ignores TERM, so a stop leaves it stopping instead of stopped at once.
    apps.worker =
        addApp(QStringLiteral("Worker coda"),
               QStringLiteral("exec sh -c \"trap '' TERM; echo pronto; sleep 60 & wait\""));
    // Writes its reason to standard error and exits with status 3.
    apps.failing = addApp(QStringLiteral("Mio server web"),
                          QStringLiteral("echo 'Errore: porta 3000 già in uso' >&2; exit 3"));
    // Never started, and no .env defines DOCS_PORT.
    apps.docs = addApp(QStringLiteral("Documentazione"), QStringLiteral("mkdocs serve"),
                       QStringLiteral("http://localhost:${DOCS_PORT}"));
    // Runs without a url.
    apps.nightly =
        addApp(QStringLiteral("Script notturno"), QStringLiteral("echo avviato; exec sleep 60"));

    startAndWaitFor(apps.webFrontend, QStringLiteral("Local:"));
    startAndWaitFor(apps.nightly, QStringLiteral("avviato"));
    m_processManager.start(apps.failing);
    AppProcess* failing = m_processManager.process(apps.failing.id);
    // Waits on the status and not on output, because failing is the state this app must show.
    waitUntil([failing] { return failing->status().kind == AppProcess::Status::Kind::failed; },
              "the failing demo app fails");
    // Last, because it stays stopping only until the stop's grace runs out.
    startAndWaitFor(apps.worker, QStringLiteral("pronto"));
    // Not waited on: the app stays stopping while the process ignores TERM.
    m_processManager.stop(apps.worker.id);
    return apps;
}

// The condition is checked before any events are processed, so one that already holds returns at
// once. Each round processes events for at most 20 ms. On timeout, std::exit ends the program with
// status 1 without unwinding this stack.
void SceneStage::waitUntil(const std::function<bool()>& condition, const char* what, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) {
            QTextStream(stderr) << "orvane-screenshots: gave up waiting until " << what << '\n';
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Unlike waitUntil, it has no condition and always runs for at least the given time.
void SceneStage::settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
