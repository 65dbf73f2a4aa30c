#include "core/InotifyHub.h"
#include "core/Paths.h"
#include "core/PreferencesWatcher.h"
#include "env/EnvEditorModel.h"
#include "env/EnvFileWatcher.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;

// Lowers this process's open-file limit to the descriptors open now, so that the next one cannot
// be made; the limit comes back when it goes.
class DescriptorsExhausted
{
public:
    DescriptorsExhausted()
    {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &m_saved), 0);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        EXPECT_GE(lowestFree, 0);
        ::close(lowestFree);
        rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(lowestFree);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~DescriptorsExhausted() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

private:
    rlimit m_saved{};
};

TEST(FileWatchLimits, NoInotifyInstanceIsReportedByEveryWatcher)
{
#ifdef ORVANE_SANITIZE
    GTEST_SKIP() << "the undefined-behaviour sanitizer checks an object's type through a pipe of "
                    "its own, and this case leaves no descriptor for one";
#endif
    TestEnvironment environment;
    const QString envFile = environment.root() + QStringLiteral("/web/.env");
    writeFile(envFile, "A=1\n");
    std::optional<FileWatchError> watcherError;
    std::optional<FileWatchError> preferencesError;
    std::optional<FileWatchError> editorError;
    EnvEditorModel editor(QStringLiteral("web"), {QStringLiteral(".env"), envFile, true},
                          environment.root());
    {
        const DescriptorsExhausted exhausted;
        const EnvFileWatcher watcher(envFile, [] {});
        watcherError = watcher.error();
        PreferencesWatcher preferences;
        if (const auto started = preferences.start(); !started)
            preferencesError = started.error();
        editor.startWatching();
        editorError = editor.watchError();
    }
    for (const auto& error : {watcherError, preferencesError, editorError}) {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), FileWatchError::Kind::instanceLimit);
        EXPECT_THAT(error->description().toStdString(),
                    HasSubstr("no inotify instance could be opened (Too many open files)"));
    }
    // With room again, the next watcher works.
    int reports = 0;
    const EnvFileWatcher watcher(envFile, [&] { ++reports; });
    EXPECT_FALSE(watcher.error().has_value());
    EXPECT_TRUE(watcher.hasFileSource());
}

constexpr char insideNamespace[] = "ORVANE_TEST_INSIDE_USER_NAMESPACE";
constexpr char limitTest[] = "FileWatchLimits.WatchesPastTheUsersLimitAreReported";

// The user's limit of watches is system-wide, but a user namespace has a limit of its own that
// its owner may lower: the test runs itself again inside one.
TEST(FileWatchLimits, WatchesPastTheUsersLimitAreReported)
{
    if (!qEnvironmentVariableIsSet(insideNamespace)) {
        QProcess inside;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QString::fromLatin1(insideNamespace), QStringLiteral("1"));
        inside.setProcessEnvironment(variables);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        inside.start(QStringLiteral("unshare"),
                     {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                      QCoreApplication::applicationFilePath(),
                      QStringLiteral("--gtest_filter=") + QString::fromLatin1(limitTest)});
        if (!inside.waitForStarted(10000))
            GTEST_SKIP() << "unshare is not available";
        ASSERT_TRUE(inside.waitForFinished(60000));
        const QByteArray output = inside.readAll();
        if (output.contains("unshare failed") || output.contains("[  SKIPPED ]"))
            GTEST_SKIP() << "no user namespace of our own here: " << output.toStdString();
        EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }

    QFile limit(QStringLiteral("/proc/sys/user/max_inotify_watches"));
    if (!limit.open(QIODevice::WriteOnly) || limit.write("2") != 1 || !limit.flush())
        GTEST_SKIP() << "the namespace's watch limit cannot be set";
    limit.close();
    TestEnvironment environment;
    const QString first = environment.root() + QStringLiteral("/first/.env");
    const QString second = environment.root() + QStringLiteral("/second/.env");
    writeFile(first, "A=1\n");
    writeFile(second, "A=1\n");

    // Its folder and its file: the two watches allowed.
    const EnvFileWatcher allowed(first, [] {});
    EXPECT_FALSE(allowed.error().has_value());
    EXPECT_TRUE(allowed.hasFileSource() && allowed.hasDirectorySource());

    const EnvFileWatcher refused(second, [] {});
    ASSERT_TRUE(refused.error().has_value());
    EXPECT_EQ(refused.error()->kind(), FileWatchError::Kind::watchLimit);
    EXPECT_THAT(refused.error()->description().toStdString(),
                HasSubstr("the user's limit of inotify watches (fs.inotify.max_user_watches)"));
    EXPECT_FALSE(refused.hasDirectorySource());
    EXPECT_FALSE(refused.hasFileSource());
}

} // namespace
