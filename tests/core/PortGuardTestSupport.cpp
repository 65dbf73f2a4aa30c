/*
 * Builds the processes and objects that the port guard tests share. holderCommand writes a python
 * script into the test folder and returns a shell line that execs it. The holder then listens on a
 * loopback port chosen by the kernel and prints that port into a file. readPort polls the file,
 * and PortHolder ties the two together over a ChildGroup. The other helpers build the entries,
 * URLs and alert texts the tests compare. Checker wires a manager, a store and a scripted prompter
 * into one guard and stops every app when it goes.
 */
#include "PortGuardTestSupport.h"

#include "ProcessManagerTestSupport.h"
#include "TestEnvironment.h"
#include "env/EnvDiscovery.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Reads the whole script at start-up, before it may drop its privileges.
constexpr char holderScript[] = R"(import ctypes, os, signal, socket, sys, time
libc = ctypes.CDLL(None, use_errno=True)
family, name, options = sys.argv[1], sys.argv[2], sys.argv[3:]
PR_SET_DUMPABLE, PR_SET_NAME = 4, 15
libc.prctl(PR_SET_NAME, name.encode(), 0, 0, 0)
if 'ignore-term' in options:
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
if 'nobody' in options:
    os.setgroups([])
    os.setgid(65534)
    os.setuid(65534)
    # A changed identity makes /proc show the process as root's; one that the other user
    # started itself shows as theirs.
    libc.prctl(PR_SET_DUMPABLE, 1, 0, 0, 0)
if family == '6':
    server = socket.socket(socket.AF_INET6)
    server.bind(('::1', 0))
else:
    server = socket.socket(socket.AF_INET)
    server.bind(('127.0.0.1', 0))
server.listen()
if 'sharer' in options and os.fork() == 0:
    while True:
        time.sleep(60)
print(server.getsockname()[1], flush=True)
while True:
    time.sleep(60)
)";

QString python()
{
    // Not a version manager's shim: those depend on HOME, which each test replaces.
    const QString system = QStringLiteral("/usr/bin/python3");
    // Falls back to python3 on the PATH when the system interpreter is not there.
    return QFile::exists(system) ? system : QStringLiteral("python3");
}

} // namespace

QString holderCommand(const QString& folder, const QString& name, const QString& portFile,
                      const HolderOptions& options)
{
    const QString script = folder + QStringLiteral("/holder.py");
    // The script is written once per folder; later holders in the same folder reuse it.
    if (!QFile::exists(script))
        writeFile(script, holderScript);
    // The script reads the family first, the process name second and the options after them.
    QStringList arguments{options.ipv6 ? QStringLiteral("6") : QStringLiteral("4"), name};
    if (options.ignoresTerm)
        arguments.append(QStringLiteral("ignore-term"));
    if (options.asNobody)
        arguments.append(QStringLiteral("nobody"));
    if (options.withSharer)
        arguments.append(QStringLiteral("sharer"));
    // exec makes the python holder take over the shell's pid, and its standard output, where the
    // port is printed, goes to portFile.
    return QStringLiteral("exec %1 '%2' %3 > '%4'")
        .arg(python(), script, arguments.join(u' '), portFile);
}

quint16 readPort(const QString& portFile)
{
    quint16 port = 0;
    waitUntil(
        [&] {
            const QByteArray text = readFile(portFile);
            // The script prints the port and a newline with a flush, so only text ending in a
            // newline is parsed. toUShort gives 0 on bad text, which keeps the wait going.
            if (text.endsWith('\n'))
                port = text.trimmed().toUShort();
            return port != 0;
        },
        15000);
    // After 15000 ms without a complete line this is still 0.
    return port;
}

PortHolder::PortHolder(const QString& folder, const QString& name, const HolderOptions& options)
{
    const QString portFile = folder + QStringLiteral("/") + name + QStringLiteral(".port");
    m_group = std::make_unique<ChildGroup>(holderCommand(folder, name, portFile, options));
    m_port = readPort(portFile);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a constructor; callers
    // check port() themselves.
    EXPECT_NE(m_port, 0) << "the holder " << name.toStdString() << " did not listen";
}

AppEntry appWithURL(const QString& id, const QString& folder, const QString& url)
{
    AppEntry entry = appEntry(id, sleeper, folder);
    entry.url = url;
    return entry;
}

QString localURL(quint16 port)
{
    return QStringLiteral("http://localhost:") + QString::number(port);
}

QString ownerText(const QString& name, pid_t pid)
{
    // For example "holder (PID 4321)".
    return name + QStringLiteral(" (PID ") + QString::number(pid) + u')';
}

Prompt foreignAlert(quint16 port, const QString& owner)
{
    return {QStringLiteral("La porta %1 è già usata da %2").arg(port).arg(owner),
            QStringLiteral(
                "App web non potrà mettersi in ascolto su quella porta finché resta occupata."),
            {QStringLiteral("Arresta quel processo"), QStringLiteral("Avvia comunque"),
             QStringLiteral("Annulla")}};
}

void stopEverything(ProcessManager& manager)
{
    // A login shell ignores SIGTERM until it runs the command: stop the apps once they are up.
    for (const QString& appID : manager.runningGroups())
        EXPECT_TRUE(waitUntilReady(*manager.process(appID))) << appID.toStdString();
    // stopAll is given 3 s, and the test then waits up to 15000 ms for that task to finish.
    const QCoro::Task<> stopping = manager.stopAll(3s);
    EXPECT_TRUE(waitUntil([&] { return stopping.isReady(); }, 15000));
}

// guard is declared after manager, store and prompter, so those are built before the guard is
// given pointers to them.
Checker::Checker(const QString& folder, QList<ScriptedPrompter::Reply> answers)
    : store(folder + QStringLiteral("/apps.json"))
    , prompter(std::make_shared<ScriptedPrompter>(std::move(answers)))
    , guard(&manager, &store, prompter)
{}

QCoro::Task<> Checker::startChecked(const AppEntry& entry)
{
    return guard.startChecked(entry, appPort(entry));
}

Checker::~Checker()
{
    // Runs before any member is destroyed, so the apps are stopped while the guard and the manager
    // still exist.
    stopEverything(manager);
}
