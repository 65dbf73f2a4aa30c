#include "PostedEvents.h"
#include "TestEnvironment.h"
#include "agents/socket/SocketTransport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Connected
{
    std::unique_ptr<SocketTransport> transport;
    UniqueFD peer;
    QList<QByteArray> received;
    int closedCount = 0;
};

Connected makeConnection()
{
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    Connected result;
    result.peer = UniqueFD(ends[1]);
    result.transport = std::make_unique<SocketTransport>(UniqueFD(ends[0]));
    return result;
}

void watch(Connected& connection)
{
    QObject::connect(
        connection.transport.get(), &SocketTransport::messageReceived,
        [&connection](const QByteArray& message) { connection.received.append(message); });
    QObject::connect(connection.transport.get(), &SocketTransport::closed,
                     [&connection] { ++connection.closedCount; });
}

void writeRaw(int fd, const QByteArray& bytes)
{
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
}

// Whether the other end has read everything written on this end of a Unix socket.
bool allRead(int fd)
{
    int unread = 0;
    return ::ioctl(fd, SIOCOUTQ, &unread) == 0 && unread == 0;
}

// A message after the case's bytes: once it is in, everything before it has been framed.
const QByteArray lastMessage = "{\"last\":true}";

struct FramingCase
{
    const char* name;
    QList<QByteArray> writes; // each one written separately, read before the next
    bool endAfterwards;
    QList<QByteArray> expected;
};

class SocketTransportFraming : public testing::TestWithParam<FramingCase>
{
};

} // namespace

TEST_P(SocketTransportFraming, DeliversWholeMessagesOnce)
{
    const FramingCase& testCase = GetParam();
    Connected connection = makeConnection();
    watch(connection);
    for (const QByteArray& bytes : testCase.writes) {
        writeRaw(connection.peer.get(), bytes);
        // The reader takes this write on its own, so a split really is a split.
        ASSERT_TRUE(waitUntil([&] { return allRead(connection.peer.get()); }, 10000));
    }
    if (testCase.endAfterwards) {
        ::shutdown(connection.peer.get(), SHUT_WR);
        ASSERT_TRUE(waitUntil([&] { return connection.closedCount > 0; }, 10000));
    } else {
        writeRaw(connection.peer.get(), lastMessage + '\n');
        ASSERT_TRUE(waitUntil([&] { return connection.received.contains(lastMessage); }, 10000));
        EXPECT_EQ(connection.received.takeLast(), lastMessage);
    }
    EXPECT_EQ(connection.received, testCase.expected);
    EXPECT_EQ(connection.closedCount, testCase.endAfterwards ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SocketTransportFraming,
    testing::Values(
        FramingCase{
            "TwoInOneWrite", {"{\"id\":1}\n{\"id\":2}\n"}, false, {"{\"id\":1}", "{\"id\":2}"}},
        FramingCase{"SplitAcrossWrites",
                    {"{\"method\":\"in", "itialize\"}", "\n"},
                    false,
                    {"{\"method\":\"initialize\"}"}},
        FramingCase{"EmptyLinesSkipped",
                    {"\n\n{\"a\":1}\n\n\n{\"b\":2}\n\n"},
                    false,
                    {"{\"a\":1}", "{\"b\":2}"}},
        FramingCase{"CarriageReturnKept", {"{\"a\":1}\r\n"}, false, {"{\"a\":1}\r"}},
        FramingCase{"UnfinishedLineDroppedAtEnd", {"{\"a\":1}\n{\"b\":"}, true, {"{\"a\":1}"}},
        FramingCase{"EndWithoutAnything", {}, true, {}}),
    [](const testing::TestParamInfo<FramingCase>& param) { return std::string(param.param.name); });

TEST(SocketTransport, SendsEachMessageWithALineFeed)
{
    Connected connection = makeConnection();
    connection.transport->send("{\"id\":1}");
    connection.transport->send("{\"id\":2}");
    QByteArray got;
    char buffer[256];
    while (got.size() < 18) {
        const ssize_t count = ::read(connection.peer.get(), buffer, sizeof(buffer));
        ASSERT_GT(count, 0);
        got.append(buffer, count);
    }
    EXPECT_EQ(got, QByteArray("{\"id\":1}\n{\"id\":2}\n"));
}

TEST(SocketTransport, CloseEndsTheConnectionOnceAndReleasesTheDescriptor)
{
    const int before = openDescriptorCount();
    {
        Connected connection = makeConnection();
        watch(connection);
        connection.transport->close();
        connection.transport->close();
        EXPECT_EQ(connection.closedCount, 1);
        EXPECT_FALSE(connection.transport->isOpen());
        char byte = 0;
        EXPECT_EQ(::read(connection.peer.get(), &byte, 1), 0);
        connection.transport->send("ignored");
        // The transport's end is gone: the write fails, and nothing may arrive.
        EXPECT_LT(::send(connection.peer.get(), "{}\n", 3, MSG_NOSIGNAL), 0);
        deliverPostedEvents();
        EXPECT_TRUE(connection.received.isEmpty());
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST(SocketTransport, PeerThatGoesAwayClosesTheTransport)
{
    Connected connection = makeConnection();
    watch(connection);
    connection.peer.reset();
    ASSERT_TRUE(waitUntil([&] { return connection.closedCount == 1; }, 10000));
    connection.transport->send("{\"after\":1}");
    EXPECT_EQ(connection.closedCount, 1);
}

TEST(SocketTransport, DestroyingAnOpenTransportStopsItsReader)
{
    const int before = openDescriptorCount();
    Connected connection = makeConnection();
    connection.transport.reset();
    char byte = 0;
    EXPECT_EQ(::read(connection.peer.get(), &byte, 1), 0);
    connection.peer.reset();
    EXPECT_EQ(openDescriptorCount(), before);
}
