#include "core/InstanceLock.h"
#include "core/Paths.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;

TEST(InstanceLock, OneHolderAtATimeUntilItGoes)
{
    TestEnvironment environment;
    EXPECT_FALSE(InstanceLock::isHeld());
    {
        const auto first = InstanceLock::acquire();
        ASSERT_TRUE(first) << first.error().description().toStdString();
        EXPECT_EQ(first->filePath(), Paths::dataFolder() + QStringLiteral("/instance.lock"));
        EXPECT_EQ(QFileInfo(first->filePath()).permissions(),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                      | QFileDevice::WriteUser);
        EXPECT_TRUE(InstanceLock::isHeld());

        // Another open file of the same process counts as another copy.
        const auto second = InstanceLock::acquire();
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().kind(), InstanceLockError::Kind::heldByOther);
        EXPECT_EQ(second.error().holder(), ::getpid());
        EXPECT_THAT(second.error().description().toStdString(),
                    HasSubstr("Orvane Deploy is already running on the data folder "
                              + Paths::dataFolder().toStdString() + " (pid "
                              + std::to_string(::getpid()) + ")."));
        // Looking never takes it.
        EXPECT_TRUE(InstanceLock::isHeld());
    }
    EXPECT_FALSE(InstanceLock::isHeld());
    EXPECT_TRUE(InstanceLock::acquire());
}

TEST(InstanceLock, ReplacesThePidOfAnEarlierHolder)
{
    TestEnvironment environment;
    writeFile(Paths::instanceLockFile(), "4194303\nleft over by an earlier run\n");
    const auto lock = InstanceLock::acquire();
    ASSERT_TRUE(lock);
    EXPECT_EQ(readFile(Paths::instanceLockFile()), QByteArray::number(::getpid()) + '\n');
}

struct OddFileCase
{
    const char* name;
    void (*make)(const QString& path);
};

class InstanceLockOnOddFiles : public testing::TestWithParam<OddFileCase>
{
};

TEST_P(InstanceLockOnOddFiles, RefusesWithoutWaitingOrFollowing)
{
    TestEnvironment environment;
    QDir().mkpath(Paths::dataFolder());
    GetParam().make(Paths::instanceLockFile());
    const auto lock = InstanceLock::acquire();
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind(), InstanceLockError::Kind::failed);
    EXPECT_THAT(lock.error().description().toStdString(),
                HasSubstr("Cannot lock " + Paths::instanceLockFile().toStdString()));
    EXPECT_FALSE(InstanceLock::isHeld());
}

INSTANTIATE_TEST_SUITE_P(
    Files, InstanceLockOnOddFiles,
    testing::Values(
        // Opening a FIFO for reading would wait for a writer forever.
        OddFileCase{"FIFO",
                    [](const QString& path) {
                        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                    }},
        OddFileCase{"Folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
        OddFileCase{"SymbolicLink",
                    [](const QString& path) {
                        writeFile(path + QStringLiteral(".target"), {});
                        ASSERT_TRUE(QFile::link(path + QStringLiteral(".target"), path));
                    }}),
    [](const testing::TestParamInfo<OddFileCase>& param) { return std::string(param.param.name); });

} // namespace
