#include "core/PosixIO.h"

#include "TestEnvironment.h"
#include "core/UniqueFD.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct Pipe
{
    UniqueFD readEnd;
    UniqueFD writeEnd;

    Pipe()
    {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        readEnd.reset(fds[0]);
        writeEnd.reset(fds[1]);
    }
};

mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Interrupts the calling thread with SIGUSR1, whose handler is installed without SA_RESTART, for
// as long as it lives: every blocking call of that thread keeps failing with EINTR meanwhile.
class Interrupter
{
public:
    Interrupter()
        : m_target(::pthread_self())
    {
        struct sigaction action
        {
        };
        action.sa_handler = [](int) {};
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &m_previous);
        m_thread = std::thread([this] {
            while (!m_stop) {
                ::pthread_kill(m_target, SIGUSR1);
                std::this_thread::sleep_for(1ms);
                ++m_sent;
            }
        });
    }
    ~Interrupter()
    {
        m_stop = true;
        m_thread.join();
        ::sigaction(SIGUSR1, &m_previous, nullptr);
    }
    [[nodiscard]] int sent() const { return m_sent; }

private:
    pthread_t m_target;
    struct sigaction m_previous
    {
    };
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    std::thread m_thread;
};

TEST(PosixIO, WritesAndReadsCarryEveryByteThroughAPipe)
{
    Pipe pipe;
    QByteArray sent(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 7);
    // A pipe holds far less: the writer waits for the reader many times.
    std::thread writer([&] {
        EXPECT_TRUE(PosixIO::writeAll(pipe.writeEnd.get(), sent));
        pipe.writeEnd.reset();
    });
    const auto head = PosixIO::readUpTo(pipe.readEnd.get(), 1000);
    const auto rest = PosixIO::readUpTo(pipe.readEnd.get(), sent.size());
    writer.join();
    ASSERT_TRUE(head && rest);
    EXPECT_EQ(head->size(), 1000); // the limit is kept exactly
    EXPECT_TRUE(*head + *rest == sent);
    const auto end = PosixIO::readUpTo(pipe.readEnd.get(), 10);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->isEmpty());
}

TEST(PosixIO, ReadsAndWritesGoOnWhenSignalsInterruptThem)
{
    Pipe pipe;
    const QByteArray sent(512 * 1024, 'x');
    std::thread peer([&] {
        // The other side starts late and drains slowly, so the interrupted thread blocks often.
        std::this_thread::sleep_for(100ms);
        QByteArray received;
        char buffer[4096];
        while (received.size() < sent.size()) {
            const ssize_t count = PosixIO::readSome(pipe.readEnd.get(), buffer, sizeof buffer);
            ASSERT_GT(count, 0);
            received.append(buffer, count);
            if (received.size() % (64 * 1024) == 0)
                std::this_thread::sleep_for(5ms);
        }
        EXPECT_EQ(received, sent);
    });
    {
        const Interrupter interrupter;
        EXPECT_TRUE(PosixIO::writeAll(pipe.writeEnd.get(), sent));
        peer.join();
        EXPECT_GT(interrupter.sent(), 10);
    }

    Pipe quiet;
    std::thread late([&] {
        std::this_thread::sleep_for(150ms);
        EXPECT_TRUE(PosixIO::writeAll(quiet.writeEnd.get(), QByteArray("!")));
    });
    char byte = 0;
    ssize_t count = 0;
    {
        const Interrupter interrupter;
        count = PosixIO::readSome(quiet.readEnd.get(), &byte, 1);
    }
    late.join();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(byte, '!');
}

TEST(PosixIO, ReplacementGivesTheNewFileItsModeAndLeavesNothingBeside)
{
    const TestEnvironment environment;
    const mode_t umask = ::umask(022);
    ::umask(umask);
    struct Case
    {
        const char* what;
        std::optional<mode_t> oldMode; // none: no file yet
        std::optional<mode_t> mode;
        mode_t expected;
    };
    const Case cases[] = {
        {"a new owner-only file", std::nullopt, 0600, 0600},
        {"a new file of the usual mode", std::nullopt, std::nullopt, mode_t(0666 & ~umask)},
        {"an open file made owner-only", 0644, 0600, 0600},
        {"a private file opened up on request", 0600, 0640, 0640},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = environment.root() + QStringLiteral("/f") + QString::number(index++);
        const QString path = folder + QStringLiteral("/data.json");
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.oldMode) {
            writeFile(path, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *c.oldMode), 0);
        }
        ASSERT_TRUE(PosixIO::replaceAtomically(path, "new", c.mode));
        EXPECT_EQ(readFile(path), "new");
        EXPECT_EQ(modeOf(path), c.expected);
        EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("data.json")});
    }
}

TEST(PosixIO, ReplacementTakesTheLinkItselfNotWhatItPointsTo)
{
    const TestEnvironment environment;
    const QString elsewhere = environment.root() + QStringLiteral("/elsewhere");
    const QString link = environment.root() + QStringLiteral("/secret");
    writeFile(elsewhere, "theirs");
    ASSERT_TRUE(QFile::link(elsewhere, link));

    ASSERT_TRUE(PosixIO::replaceAtomically(link, "ours", 0600));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(link), "ours");
    EXPECT_EQ(readFile(elsewhere), "theirs");
}

TEST(PosixIO, AFailedReplacementSaysWhereItStoppedAndLeavesEverythingAsItWas)
{
    const TestEnvironment environment;
    const QString folder = environment.root() + QStringLiteral("/data");
    writeFile(folder + QStringLiteral("/taken/inside"), "keep");

    // A folder in the target's place: the rename is refused.
    const auto overFolder =
        PosixIO::replaceAtomically(folder + QStringLiteral("/taken"), "new", 0600);
    ASSERT_FALSE(overFolder);
    EXPECT_EQ(overFolder.error(),
              (PosixIO::ReplaceError{PosixIO::ReplaceError::Step::rename, EISDIR, folder}));
    EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("taken")});
    EXPECT_EQ(readFile(folder + QStringLiteral("/taken/inside")), "keep");

    // No folder: not even the temporary file can be made.
    const QString missing = environment.root() + QStringLiteral("/missing");
    const auto inMissing =
        PosixIO::replaceAtomically(missing + QStringLiteral("/a.json"), "new", std::nullopt);
    ASSERT_FALSE(inMissing);
    EXPECT_EQ(inMissing.error(),
              (PosixIO::ReplaceError{PosixIO::ReplaceError::Step::temporaryFile, ENOENT, missing}));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(PosixIO, ANewFileIsNeverWrittenOverAnother)
{
    const TestEnvironment environment;
    const QString path = environment.root() + QStringLiteral("/backup");
    const mode_t umask = ::umask(077);
    const auto created = PosixIO::writeNewFile(path, "copy", 0640);
    ::umask(umask);
    ASSERT_TRUE(created);
    EXPECT_EQ(readFile(path), "copy");
    EXPECT_EQ(modeOf(path), 0640u); // exactly the mode asked for, whatever the umask

    const auto again = PosixIO::writeNewFile(path, "other", 0600);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), EEXIST);
    EXPECT_EQ(readFile(path), "copy");
    EXPECT_EQ(modeOf(path), 0640u);

    const QString inMissing = environment.root() + QStringLiteral("/missing/backup");
    EXPECT_EQ(PosixIO::writeNewFile(inMissing, "copy", 0600).error(), ENOENT);
}

TEST(PosixIO, ErrorTextIsTheSystemsOwn)
{
    EXPECT_EQ(PosixIO::errorText(EISDIR), QString::fromLocal8Bit(std::strerror(EISDIR)));
    EXPECT_FALSE(PosixIO::errorText(-12345).isEmpty());
}

TEST(PosixIO, TheModeOfWhatAPathNames)
{
    const TestEnvironment environment;
    const QString path = environment.root() + QStringLiteral("/file");
    const QString link = environment.root() + QStringLiteral("/link");
    writeFile(path, "x");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_EQ(PosixIO::existingMode(path), mode_t(0640));
    EXPECT_EQ(PosixIO::existingMode(link), mode_t(0640)); // through the link
    EXPECT_EQ(PosixIO::existingMode(environment.root() + QStringLiteral("/none")), std::nullopt);
}

} // namespace
