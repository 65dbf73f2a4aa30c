// Starts a command through bash from a process that has a controlling terminal, as the program
// has when it is launched from a terminal, and prints how the shell ended. Exits 2 when no exit
// is reported in time.
#include "core/ProcessRunner.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

int main()
{
    if (setsid() < 0)
        return 3;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) < 0 || unlockpt(master) < 0)
        return 3;
    const int terminal = open(ptsname(master), O_RDWR | O_CLOEXEC);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) < 0)
        return 3;

    std::mutex mutex;
    std::condition_variable ended;
    QStringList lines;
    std::optional<ProcessRunner::Termination> termination;
    auto runner = ProcessRunner::start(
        QStringLiteral("echo ok"), QStringLiteral("/tmp"), ProcessRunner::appEnvironment(),
        [&](LogLine::Source source, OutputBatch batch) {
            std::lock_guard lock(mutex);
            if (source == LogLine::Source::standardOutput)
                lines += batch.texts();
        },
        [&](ProcessRunner::Termination result) {
            std::lock_guard lock(mutex);
            termination = result;
            ended.notify_all();
        },
        QStringLiteral("/bin/bash"));
    if (!runner)
        return 3;
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, std::chrono::seconds(8), [&] { return termination.has_value(); })) {
        kill(-(*runner)->pid(), SIGKILL);
        return 2;
    }
    std::printf("%s %d %s\n",
                termination->kind == ProcessRunner::Termination::Kind::exited ? "exited"
                                                                              : "signaled",
                termination->code, qPrintable(lines.join(QLatin1Char(' '))));
    // The callbacks may still run on the reader threads: leave without destroying what they use.
    std::fflush(stdout);
    std::_Exit(0);
}
