/*
 * Tests the guard's search for the processes listening on a port. The asynchronous findListeners
 * and the blocking listeners agree on IPv4 and IPv6, and the search resumes on the thread that
 * awaited it. A listener owned by another user is seen at socket level but left out of the result.
 * waitUntilFree answers false when the time runs out and true when the holder dies during the
 * wait.
 */
#include "core/ListeningSockets.h"
#include "core/PortGuard.h"

#include "PortGuardTestSupport.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

TEST(PortGuardListeners, FindsAHolderOnIPv4AndIPv6)
{
    const TestEnvironment environment;
    // Runs the same check for an IPv4 and an IPv6 loopback listener, each under its own process
    // name.
    for (const bool ipv6 : {false, true}) {
        const QString name = ipv6 ? QStringLiteral("holder6") : QStringLiteral("holder4");
        const PortHolder holder(environment.root(), name, HolderOptions{.ipv6 = ipv6});
        ASSERT_NE(holder.port(), 0);
        const QList<PortOwner> owners = QCoro::waitFor(PortGuard::findListeners(holder.port()));
        // The holder is alone in its group, so the pid and the group id are the same, and the name
        // is the one the script set with prctl.
        EXPECT_EQ(owners, QList<PortOwner>{(PortOwner{holder.pid(), holder.pid(), name})}) << name.toStdString();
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
        (void)co_await PortGuard::findListeners(holder.port());
        resumedOn = QThread::currentThread();
    }());
    EXPECT_EQ(resumedOn, QThread::currentThread());
}

TEST(PortGuardListeners, AProcessOfAnotherUserIsNotFound)
{
    const TestEnvironment environment;
    const PortHolder holder(environment.root(), QStringLiteral("stranger"), HolderOptions{.asNobody = true});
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
