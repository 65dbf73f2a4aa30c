#include "core/ProcessRunner.h"

#include "core/LoginShell.h"
#include "core/OutputLineSplitter.h"
#include "core/UniqueFD.h"

#include <QProcessEnvironment>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype readChunk = 16384;
// The pipe an app writes its output into holds this much, so that the reader can let many of the
// app's writes gather in it: a flood of small writes would otherwise wake the reader for each
// one, which costs more than all the rest of taking a line in. Four times the default: two such
// pipes per app stay far below the per-user budget for pipe buffers, past which the kernel gives
// every new pipe of the user the smallest buffer.
constexpr int pipeCapacity = 262144;
// After emptying the pipe, the reader waits this long before it reads again: a moment no one
// sees in a log, and at most a thousand wake-ups a second however the app writes.
constexpr std::chrono::milliseconds gatherPause{1};
constexpr std::chrono::seconds readerGrace{1};

// Lets the waiter wait, with a limit, for both readers of the same process.
class ReaderTracking
{
public:
    void finishOne()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_finished;
        }
        m_changed.notify_all();
    }
    void waitForBoth(std::chrono::steady_clock::duration limit)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, limit, [this] { return m_finished == 2; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_finished = 0;
};

// Drops bash's job-control complaints, which come before anything else on standard error.
class NoticeFilter
{
public:
    explicit NoticeFilter(bool active)
        : m_active(active)
    {}
    void apply(OutputBatch& lines)
    {
        qsizetype notices = 0;
        while (m_active && notices < lines.size()) {
            if (LoginShell::isJobControlNotice(lines.text(notices)))
                ++notices;
            else
                m_active = false;
        }
        lines.dropFront(notices);
    }

private:
    bool m_active;
};

void readStream(UniqueFD fd, LogLine::Source source, bool filterNotices,
                const ProcessRunner::OutputHandler& onOutput, ReaderTracking& tracking)
{
    OutputLineSplitter splitter;
    NoticeFilter filter(filterNotices);
    const auto deliver = [&](OutputBatch lines) {
        filter.apply(lines);
        if (!lines.isEmpty())
            onOutput(source, std::move(lines));
    };
    // Only a pipe that holds what a pause gathers gets one; in the default pipe, a flooding app
    // would wait for the reader.
    const bool gathers = ::fcntl(fd.get(), F_SETPIPE_SZ, pipeCapacity) >= pipeCapacity;
    for (;;) {
        // Straight into the splitter's buffer, which travels on with the lines it finishes.
        const ssize_t count = ::read(fd.get(), splitter.space(readChunk), readChunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // end of file, or a read error that ends this stream
        deliver(splitter.commit(count));
        if (gathers && count < readChunk)
            std::this_thread::sleep_for(gatherPause); // the pipe is empty: let writes gather
    }
    deliver(splitter.finish());
    fd.reset();
    tracking.finishOne();
}

void waitForExit(pid_t pid, ReaderTracking& tracking, const ProcessRunner::ExitHandler& onExit)
{
    int status = 0;
    pid_t result;
    do
        result = ::waitpid(pid, &status, 0);
    while (result < 0 && errno == EINTR);
    // Output still in the pipes normally arrives before the exit is reported; a child that keeps
    // the pipes open must not hold the report back for more than a moment.
    tracking.waitForBoth(readerGrace);
    if (result < 0) {
        // Only possible when something else in this program reaped the child: its status is lost.
        onExit(ProcessRunner::Termination::exited(255));
        return;
    }
    if ((status & 0x7f) != 0)
        onExit(ProcessRunner::Termination::signaled(status & 0x7f));
    else
        onExit(ProcessRunner::Termination::exited((status >> 8) & 0xff));
}

std::expected<std::pair<UniqueFD, UniqueFD>, int> makePipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) < 0)
        return std::unexpected(errno);
    return std::pair{UniqueFD(ends[0]), UniqueFD(ends[1])};
}

// Keeps a byte copy of each string alive for the char* vector that posix_spawn takes.
class CStringVector
{
public:
    explicit CStringVector(const QStringList& strings)
    {
        m_bytes.reserve(strings.size());
        for (const QString& string : strings)
            m_bytes.push_back(string.toLocal8Bit());
        for (QByteArray& bytes : m_bytes)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
    }
    [[nodiscard]] char* const* data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char*> m_pointers;
};

// posix_spawn's set-up objects, destroyed on every path.
struct SpawnSetup
{
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Every set-up call reports failure as its return value; the first one wins.
int prepare(SpawnSetup& setup, const QByteArray& folder, int outWrite, int errWrite)
{
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal :
         {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&defaults, signal);
    // A new session rather than only a new group: an interactive shell that finds the program's
    // controlling terminal would otherwise stop itself with SIGTTIN, waiting to be brought to the
    // foreground. The session leader's group id is its pid, as with a new group.
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    for (const int error : {
             posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData()),
             posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0),
             posix_spawn_file_actions_adddup2(&setup.actions, outWrite, 1),
             posix_spawn_file_actions_adddup2(&setup.actions, errWrite, 2),
             posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3),
             posix_spawnattr_setflags(&setup.attributes, flags),
             posix_spawnattr_setsigmask(&setup.attributes, &empty),
             posix_spawnattr_setsigdefault(&setup.attributes, &defaults),
         }) {
        if (error != 0)
            return error;
    }
    return 0;
}

// Never let a stray pid turn into kill(0) (our own group) or kill(-1) (every process we may
// signal).
void signalGroup(pid_t pid, int signal)
{
    if (pid > 1)
        ::kill(-pid, signal);
}

} // namespace

std::expected<std::unique_ptr<ProcessRunner>, ProcessRunnerError>
ProcessRunner::start(const QString& command, const QString& folder, const QStringList& environment,
                     OutputHandler onOutput, ExitHandler onExit,
                     const std::optional<QString>& shell)
{
    auto out = makePipe();
    if (!out)
        return std::unexpected(ProcessRunnerError::pipeFailed(out.error()));
    auto err = makePipe();
    if (!err)
        return std::unexpected(ProcessRunnerError::pipeFailed(err.error()));
    auto& [outRead, outWrite] = *out;
    auto& [errRead, errWrite] = *err;

    const LoginShell::Invocation invocation =
        LoginShell::invocation(shell.value_or(LoginShell::userShell()), command);
    CStringVector arguments(invocation.arguments);
    CStringVector variables(environment);
    SpawnSetup setup;
    pid_t pid = -1;
    int error = prepare(setup, folder.toLocal8Bit(), outWrite.get(), errWrite.get());
    if (error == 0)
        error = ::posix_spawn(&pid, invocation.program.toLocal8Bit().constData(), &setup.actions,
                              &setup.attributes, arguments.data(), variables.data());
    outWrite.reset();
    errWrite.reset();
    if (error != 0)
        return std::unexpected(ProcessRunnerError::spawnFailed(error));

    auto tracking = std::make_shared<ReaderTracking>();
    auto output = std::make_shared<OutputHandler>(std::move(onOutput));
    std::thread([fd = std::move(outRead), output, tracking]() mutable {
        readStream(std::move(fd), LogLine::Source::standardOutput, false, *output, *tracking);
    }).detach();
    std::thread([fd = std::move(errRead), output, tracking,
                 notices = invocation.printsJobControlNotices]() mutable {
        readStream(std::move(fd), LogLine::Source::standardError, notices, *output, *tracking);
    }).detach();
    std::thread([pid, tracking, exit = std::move(onExit)] {
        waitForExit(pid, *tracking, exit);
    }).detach();
    return std::unique_ptr<ProcessRunner>(new ProcessRunner(pid));
}

QStringList ProcessRunner::appEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PORT"));
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    return environment.toStringList();
}

void ProcessRunner::terminate(std::chrono::milliseconds grace) const
{
    const pid_t pid = m_pid;
    signalGroup(pid, SIGTERM);
    std::thread([pid, grace] {
        std::this_thread::sleep_for(grace);
        if (pid > 1 && ::kill(-pid, 0) == 0)
            signalGroup(pid, SIGKILL);
    }).detach();
}
