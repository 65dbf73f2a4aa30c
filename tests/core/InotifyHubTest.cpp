#include "core/InotifyHub.h"

#include "TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>

namespace {

constexpr int deadlineMs = 10000;

struct Recorder
{
    QList<InotifyHub::Event> events;

    [[nodiscard]] InotifyHub::Handler handler()
    {
        return [this](const QList<InotifyHub::Event>& batch) { events += batch; };
    }
    [[nodiscard]] bool saw(std::uint32_t mask, const QByteArray& name = {}) const
    {
        for (const InotifyHub::Event& event : events) {
            if ((event.mask & mask) && event.name == name)
                return true;
        }
        return false;
    }
};

class InotifyHubTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto made = InotifyHub::create();
        ASSERT_TRUE(made) << made.error().description().toStdString();
        hub = *made;
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    TestEnvironment environment;
    QString folder = environment.root() + QStringLiteral("/watched");
    std::shared_ptr<InotifyHub> hub;
};

TEST_F(InotifyHubTest, WatchesOfOneFolderShareItAndGetTheirOwnEvents)
{
    Recorder creations;
    Recorder writes;
    auto creating = hub->watch(folder, IN_CREATE, creations.handler());
    auto writing = hub->watch(folder, IN_CLOSE_WRITE, writes.handler());
    ASSERT_TRUE(creating && writing);

    writeFile(folder + QStringLiteral("/a"), "1");
    ASSERT_TRUE(waitUntil([&] { return writes.saw(IN_CLOSE_WRITE, "a"); }, deadlineMs));
    EXPECT_TRUE(creations.saw(IN_CREATE, "a"));
    EXPECT_FALSE(creations.saw(IN_CLOSE_WRITE, "a"));
    EXPECT_FALSE(writes.saw(IN_CREATE, "a"));

    // Dropping one leaves the kernel's watch to the other.
    creating->reset();
    writeFile(folder + QStringLiteral("/b"), "2");
    ASSERT_TRUE(waitUntil([&] { return writes.saw(IN_CLOSE_WRITE, "b"); }, deadlineMs));
    EXPECT_FALSE(creations.saw(IN_CREATE, "b"));
    EXPECT_TRUE(writing->isActive());
    EXPECT_EQ(hub->watchCount(), 1U);
}

TEST_F(InotifyHubTest, AHandlerMayDropItsOwnWatchAndOthers)
{
    std::optional<InotifyWatch> first;
    std::optional<InotifyWatch> second;
    int calls = 0;
    const auto dropBoth = [&](const QList<InotifyHub::Event>&) {
        ++calls;
        first.reset();
        second.reset();
    };
    first = *hub->watch(folder, IN_CREATE, dropBoth);
    second = *hub->watch(folder, IN_CREATE, dropBoth);
    writeFile(folder + QStringLiteral("/a"), "1");
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }, deadlineMs));
    writeFile(folder + QStringLiteral("/b"), "2");
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hub->watchCount(), 0U);
}

TEST_F(InotifyHubTest, AWatchEndsWithTheObjectItWatches)
{
    Recorder recorder;
    auto watch = hub->watch(folder, IN_CREATE, recorder.handler());
    ASSERT_TRUE(watch);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return recorder.saw(IN_IGNORED); }, deadlineMs));
    EXPECT_FALSE(watch->isActive());
    // A new folder of the same name is another object.
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/a"), "1");
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(recorder.saw(IN_CREATE, "a"));
}

TEST(InotifyHub, TheSharedInstanceIsClosedWithItsLastHolder)
{
    const int before = openDescriptorCount();
    {
        auto one = InotifyHub::shared();
        auto other = InotifyHub::shared();
        ASSERT_TRUE(one && other);
        EXPECT_EQ(one->get(), other->get());
        EXPECT_EQ(openDescriptorCount(), before + 1);
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST_F(InotifyHubTest, APathThatCannotBeWatchedIsATypedError)
{
    const auto missing = hub->watch(folder + QStringLiteral("/missing"), IN_MODIFY, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), FileWatchError::Kind::unwatchable);
    EXPECT_FALSE(missing.error().isLimit());
    EXPECT_EQ(missing.error().description(), QStringLiteral("Changes to ") + folder
                                                 + QStringLiteral("/missing cannot be followed: No "
                                                                  "such file or directory."));
}

} // namespace
