#include "PortGuardTestSupport.h"
#include "ProcessManagerTestSupport.h"
#include "TestEnvironment.h"
#include "core/PortAlert.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A new process that takes over the pid of one that has ended, by telling the kernel which pid
// it handed out last. Other programs may take the pid first, so it tries a few times. None
// when this system does not let the test choose pids.
std::unique_ptr<ChildGroup> processWithPID(pid_t pid)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        QFile lastPID(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
        if (!lastPID.open(QIODevice::WriteOnly) || lastPID.write(QByteArray::number(pid - 1)) < 0
            || !lastPID.flush())
            return nullptr;
        lastPID.close();
        auto process = std::make_unique<ChildGroup>(QStringLiteral("exec sleep 60"));
        if (process->pid() == pid)
            return process;
    }
    return nullptr;
}

TEST(PortGuardReplacedHolder, AHolderReplacedWhileTheAlertIsOpenIsNotSignalled)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    const pid_t pid = holder.pid();
    Checker checker(environment.root(), {0, 0});
    // While the user reads the alert, the holder ends and another process gets its pid.
    std::unique_ptr<ChildGroup> replacement;
    checker.prompter->setBeforeAnswer([&](const Prompt&) {
        if (replacement)
            return;
        ::kill(pid, SIGKILL);
        while (!holder.group().hasExited())
            std::this_thread::sleep_for(10ms);
        replacement = processWithPID(pid);
    });
    QCoro::waitFor(checker.startChecked(
        appWithURL(QStringLiteral("web"), environment.root(), localURL(holder.port()))));
    if (!replacement)
        GTEST_SKIP() << "this system does not let the test give a pid to a new process";

    // The process the user was asked about is gone, whatever now has its pid.
    EXPECT_TRUE(processIsLive(replacement->pid()));
    ASSERT_EQ(checker.prompter->asked().size(), 2);
    EXPECT_EQ(checker.prompter->asked().at(1),
              PortAlert::stopFailed(PortOwner{pid, pid, QStringLiteral("holder")}, ESRCH));
    EXPECT_FALSE(checker.isActive(QStringLiteral("web")));
}

} // namespace
