// Finding the listeners of one port among 500 live processes of the user, 200 of them listening,
// against `ss -ltnpH sport = :PORT`, which answers the same question.

#include "core/ProcessTable.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int processCount = 500;
constexpr int listenerCount = 200;
constexpr int runs = 15;

// The children: one process group, each child dying with this program. The first listenerCount
// listen on a loopback port of the kernel's choice and report it through the pipe.
class Crowd
{
public:
    Crowd()
    {
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0)
            return;
        for (int i = 0; i < processCount; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0)
                runChild(channel[1], m_pids.empty() ? 0 : m_pids.front(), i < listenerCount);
            if (pid < 0)
                break;
            ::setpgid(pid, m_pids.empty() ? pid : m_pids.front());
            m_pids.push_back(pid);
        }
        ::close(channel[1]);
        for (size_t i = 0; i < m_pids.size(); ++i) {
            quint16 port = 0;
            if (::read(channel[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port))
                break;
            if (port != 0)
                m_ports.push_back(port);
        }
        ::close(channel[0]);
    }
    ~Crowd()
    {
        if (!m_pids.empty() && m_pids.front() > 1)
            ::kill(-m_pids.front(), SIGKILL);
        for (const pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    [[nodiscard]] size_t size() const { return m_pids.size(); }
    [[nodiscard]] const std::vector<quint16>& ports() const { return m_ports; }

private:
    [[noreturn]] static void runChild(int channel, pid_t group, bool listens)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, group);
        quint16 port = 0;
        if (listens) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
                && ::listen(fd, 4) == 0
                && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
                port = ntohs(address.sin_port);
        }
        (void)!::write(channel, &port, sizeof port);
        ::close(channel);
        for (;;)
            ::pause();
    }

    std::vector<pid_t> m_pids;
    std::vector<quint16> m_ports;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template<typename Work>
double millisecondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

bool runSs(quint16 port)
{
    const std::string filter = "sport = :" + std::to_string(port);
    char program[] = "ss";
    char options[] = "-ltnpH";
    char* argv[] = {program, options, const_cast<char*>(filter.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return error == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)
           && WEXITSTATUS(status) == 0;
}

} // namespace

int main()
{
    const Crowd crowd;
    if (crowd.size() != processCount || crowd.ports().size() != listenerCount) {
        std::fprintf(stderr, "could not start %d processes with %d listeners\n", processCount,
                     listenerCount);
        return 1;
    }
    const quint16 port = crowd.ports()[listenerCount / 2];

    std::vector<double> ours;
    std::vector<double> theirs;
    bool found = true;
    bool ssWorks = true;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(
            millisecondsOf([&] { found = found && ProcessTable::listeners(port).size() == 1; }));
        theirs.push_back(millisecondsOf([&] { ssWorks = ssWorks && runSs(port); }));
    }
    if (!found) {
        std::fprintf(stderr, "the listener of port %u was not found\n", port);
        return 1;
    }
    std::printf("processes: %d count\n", processCount);
    std::printf("listening processes: %d count\n", listenerCount);
    std::printf("listeners median: %.3f ms\n", median(ours));
    if (ssWorks) {
        std::printf("ss -ltnp median: %.3f ms\n", median(theirs));
        std::printf("ss time / listeners time: %.2f ratio\n", median(theirs) / median(ours));
    } else {
        std::fprintf(stderr, "ss could not be run\n");
    }
    return 0;
}
