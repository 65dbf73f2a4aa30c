#include "PortGuardTestSupport.h"
#include "TestEnvironment.h"
#include "core/ListeningSockets.h"
#include "core/PortGuard.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

TEST(PortGuardListeners, FindsAHolderOnIPv4AndIPv6)
{
    const TestEnvironment environment;
    for (const bool ipv6 : {false, true}) {
        const QString name = ipv6 ? QStringLiteral("holder6") : QStringLiteral("holder4");
        const PortHolder holder(environment.root(), name, HolderOptions{.ipv6 = ipv6});
        ASSERT_NE(holder.port(), 0);
        const QList<PortOwner> owners = QCoro::waitFor(PortGuard::findListeners(holder.port()));
        EXPECT_EQ(owners, QList<PortOwner>{(PortOwner{holder.pid(), holder.pid(), name})})
            << name.toStdString();
        // The blocking form answers the same.
        EXPECT_EQ(PortGuard::listeners(holder.port()), owners);
    }
}

TEST(PortGuardListeners, TheSearchResumesOnTheCallingThread)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    QThread* resumedOn = nullptr;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        co_await PortGuard::findListeners(holder.port());
        resumedOn = QThread::currentThread();
    }());
    EXPECT_EQ(resumedOn, QThread::currentThread());
}

// The nice values of this process's threads, from /proc/self/task/TID/stat (field 19).
QList<int> threadNiceValues()
{
    QList<int> values;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const QByteArray stat = readFile(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        constexpr qsizetype niceIndex = 19 - 3;
        if (fields.size() > niceIndex)
            values.append(fields.at(niceIndex).toInt());
    }
    return values;
}

TEST(PortGuardListeners, TheSearchRunsAtLowPriority)
{
    static_cast<void>(QCoro::waitFor(PortGuard::findListeners(freePort())));
    // The search's thread stays in its pool for a while, with its priority lowered.
    EXPECT_TRUE(threadNiceValues().contains(10));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), 0) << "the main thread keeps its priority";
}

TEST(PortGuardListeners, AProcessOfAnotherUserIsNotFound)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("stranger"),
                            HolderOptions{.asNobody = true});
    ASSERT_NE(holder.port(), 0);
    // It does listen; it is simply not ours.
    EXPECT_FALSE(ListeningSockets::inodes(holder.port()).empty());
    EXPECT_TRUE(QCoro::waitFor(PortGuard::findListeners(holder.port())).isEmpty());
}

TEST(PortGuardListeners, WaitUntilFree)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    // Still held when the time is up.
    EXPECT_FALSE(QCoro::waitFor(PortGuard::waitUntilFree(holder.port(), 600ms)));
    // Freed while waiting.
    QTimer::singleShot(300ms, [&] { ::kill(holder.pid(), SIGKILL); });
    EXPECT_TRUE(QCoro::waitFor(PortGuard::waitUntilFree(holder.port(), 10s)));
}

} // namespace
