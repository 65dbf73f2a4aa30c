#include "TestEnvironment.h"
#include "agents/socket/SocketTransport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qsizetype tenMegabytes = 10 * 1024 * 1024;

std::pair<std::unique_ptr<SocketTransport>, UniqueFD> connectedPair()
{
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    return {std::make_unique<SocketTransport>(UniqueFD(ends[0])), UniqueFD(ends[1])};
}

// Lines of varied length that together hold about the given number of bytes.
QByteArray numberedLines(qsizetype total)
{
    QByteArray bytes;
    bytes.reserve(total + 4096);
    for (int i = 0; bytes.size() < total; ++i)
        bytes += "{\"n\":" + QByteArray::number(i) + ",\"pad\":\""
                 + QByteArray(1 + (i * 37) % 3000, 'x') + "\"}\n";
    return bytes;
}

QByteArray readToEnd(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
        if (count <= 0)
            return bytes;
        bytes.append(buffer, count);
    }
}

void writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t count =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        ASSERT_GT(count, 0);
        done += count;
    }
}

} // namespace

TEST(SocketTransportFlow, EchoesTenMegabytesEachWayInOrder)
{
    auto [transport, peer] = connectedPair();
    SocketTransport* raw = transport.get();
    QObject::connect(raw, &SocketTransport::messageReceived, raw,
                     [raw](const QByteArray& message) { raw->send(message); });
    bool closed = false;
    QObject::connect(raw, &SocketTransport::closed, [&closed] { closed = true; });

    const QByteArray sent = numberedLines(tenMegabytes);
    QByteArray echoed;
    std::atomic<bool> readerDone = false;
    std::thread writer([fd = peer.get(), &sent] {
        writeAll(fd, sent);
        ::shutdown(fd, SHUT_WR);
    });
    std::thread reader([fd = peer.get(), &echoed, &readerDone] {
        echoed = readToEnd(fd);
        readerDone = true;
    });
    const bool finished = waitUntil([&] { return readerDone.load(); }, 120000);
    if (!finished)
        ::shutdown(peer.get(), SHUT_RDWR);
    writer.join();
    reader.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(echoed.size(), sent.size());
    EXPECT_TRUE(echoed == sent);
    EXPECT_TRUE(closed);
}

TEST(SocketTransportFlow, SendDoesNotWaitForAPeerThatIsNotReading)
{
    auto [transport, peer] = connectedPair();
    const QByteArray message(tenMegabytes, 'y');
    // With a blocking write this would never return: nobody reads yet.
    transport->send(message);
    transport->send("{\"last\":true}");
    EXPECT_TRUE(transport->isOpen());

    std::atomic<qsizetype> received = 0;
    QByteArray got;
    std::thread reader([fd = peer.get(), &got, &received] {
        char buffer[65536];
        while (received < tenMegabytes + 15) {
            const ssize_t count = ::read(fd, buffer, sizeof(buffer));
            if (count <= 0)
                return;
            got.append(buffer, count);
            received += count;
        }
    });
    const bool drained = waitUntil([&] { return received.load() >= tenMegabytes + 15; }, 60000);
    if (!drained)
        ::shutdown(peer.get(), SHUT_RDWR);
    reader.join();
    ASSERT_TRUE(drained);
    EXPECT_TRUE(got == message + "\n{\"last\":true}\n");
}

TEST(SocketTransportFlow, PeerThatStopsSendingStillGetsTheAnswer)
{
    auto [transport, peer] = connectedPair();
    SocketTransport* raw = transport.get();
    const QByteArray answer(4 * 1024 * 1024, 'a'); // more than the socket holds at once
    QObject::connect(raw, &SocketTransport::messageReceived, raw,
                     [raw, &answer](const QByteArray&) { raw->send(answer); });
    bool closed = false;
    QObject::connect(raw, &SocketTransport::closed, [&closed] { closed = true; });

    writeAll(peer.get(), "{\"id\":1,\"method\":\"ping\"}\n");
    ::shutdown(peer.get(), SHUT_WR);
    QByteArray got;
    std::atomic<bool> done = false;
    std::thread reader([fd = peer.get(), &got, &done] {
        got = readToEnd(fd);
        done = true;
    });
    const bool finished = waitUntil([&] { return done.load(); }, 60000);
    if (!finished)
        ::shutdown(peer.get(), SHUT_RDWR);
    reader.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(got == answer + "\n");
    EXPECT_TRUE(closed);
}

// The session says how many answers it still owes: a peer that stopped sending gets them all
// before the connection ends.
TEST(SocketTransportFlow, PeerThatStopsSendingWaitsForTheAnswersOwed)
{
    auto [transport, peer] = connectedPair();
    bool closed = false;
    QObject::connect(transport.get(), &SocketTransport::closed, [&closed] { closed = true; });
    transport->setAnswersOwed(1);
    ::shutdown(peer.get(), SHUT_WR);
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(closed);
    ASSERT_TRUE(transport->isOpen());

    transport->send("{\"id\":1}");
    transport->setAnswersOwed(0);
    ASSERT_TRUE(waitUntil([&] { return closed; }, 10000));
    EXPECT_EQ(readToEnd(peer.get()), "{\"id\":1}\n");
}
