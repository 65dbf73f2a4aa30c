#include "DetectorTestSupport.h"
#include "TestEnvironment.h"
#include "env/ProjectDetector.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

using enum DetectionReliability;

QByteArray everyByteValue(int repetitions)
{
    QByteArray bytes;
    for (int r = 0; r < repetitions; ++r) {
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>(b));
    }
    return bytes;
}

void writeAt(QFile& file, qint64 offset, const QByteArray& bytes)
{
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(BadInput, BinaryFilesProposeWhatTheyCan)
{
    TestEnvironment env;
    const QString folder = makeProject(
        env.root(), "binary",
        {{"README.md", everyByteValue(8) + "\n```\nnpm run dev\n```\n" + everyByteValue(2)},
         {"package.json", everyByteValue(1)},
         {"pyproject.toml", "[project]\n" + everyByteValue(4)},
         {"main.py", everyByteValue(3)}});
    EXPECT_EQ(ProjectDetector::detect(folder),
              (ProjectDetection{QStringLiteral("binary"),
                                {detected("python3 main.py", "main.py", low),
                                 detected("npm run dev", "README.md", low)},
                                std::nullopt}));
}

TEST(BadInput, OnlyTheFirst64KiBOfAHugeMakefileAreRead)
{
    TestEnvironment env;
    const QString folder = makeProject(env.root(), "huge", {});
    QFile makefile(folder + QStringLiteral("/Makefile"));
    ASSERT_TRUE(makefile.open(QIODevice::WriteOnly));
    // Sparse: 100 MB of zeros that take no disk space.
    ASSERT_TRUE(makefile.resize(100 * 1024 * 1024));
    writeAt(makefile, 65530, "\ndev:\n"); // ends on the last byte that is read
    writeAt(makefile, 65536, "run:\n");   // the first byte past the limit
    writeAt(makefile, 1024 * 1024, "\nstart:\n");
    makefile.close();

    EXPECT_EQ(ProjectDetector::detect(folder).commands,
              QList<DetectedCommand>{detected("make dev", "Makefile › dev", medium)});
}

TEST(BadInput, ReadmeCommandsPastTheLimitAreNotSeen)
{
    TestEnvironment env;
    QByteArray readme = "```\n";
    readme += QByteArray(65536 - readme.size() - 9, '#') + "\nmake up\n";
    ASSERT_EQ(readme.size(), 65536);
    readme += "make run\n```\n";
    const QString folder = makeProject(env.root(), "long", {{"README.md", readme}});
    EXPECT_EQ(ProjectDetector::detect(folder).commands,
              QList<DetectedCommand>{detected("make up", "README.md", low)});
}

TEST(BadInput, UnreadablePythonFilesAreSkipped)
{
    TestEnvironment env;
    const QString folder = makeProject(env.root(), "py", {{"server.py", "app = FastAPI()\n"}});
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/main.py")));
    ASSERT_TRUE(
        QFile::link(folder + QStringLiteral("/gone.py"), folder + QStringLiteral("/app.py")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/run.py")));
    EXPECT_EQ(
        ProjectDetector::detect(folder),
        (ProjectDetection{QStringLiteral("py"),
                          {detected("uvicorn server:app --reload", "server.py (FastAPI)", high)},
                          QStringLiteral("http://localhost:8000")}));
}

TEST(BadInput, FifosNeverBlockTheScan)
{
    TestEnvironment env;
    const QString folder = makeProject(env.root(), "fifos", {{"manage.py", ""}});
    for (const char* name :
         {"package.json", "pyproject.toml", "main.py", "Makefile", "Procfile", "README.md"})
        ASSERT_EQ(
            ::mkfifo(QFile::encodeName(folder + u'/' + QString::fromUtf8(name)).constData(), 0644),
            0);
    EXPECT_EQ(
        ProjectDetector::detect(folder),
        (ProjectDetection{QStringLiteral("fifos"),
                          {detected("python3 manage.py runserver", "manage.py (Django)", high)},
                          QStringLiteral("http://localhost:8000")}));
}

// What a scan sees when every file disappears between the listing and the reading.
TEST(BadInput, FilesGoneAfterTheListing)
{
    TestEnvironment env;
    const QString folder = makeProject(env.root(), "gone", {});
    for (const char* name : {"package.json", "pyproject.toml", "manage.py", "main.py", "Makefile",
                             "compose.yaml", "start.sh", "Procfile", "README.md"}) {
        ASSERT_TRUE(QFile::link(folder + QStringLiteral("/missing/") + QString::fromUtf8(name),
                                folder + u'/' + QString::fromUtf8(name)));
    }
    EXPECT_EQ(
        ProjectDetector::detect(folder),
        (ProjectDetection{QStringLiteral("gone"),
                          {detected("python3 manage.py runserver", "manage.py (Django)", high),
                           detected("docker compose up", "compose.yaml", medium),
                           detected("./start.sh", "start.sh", medium,
                                    "Non è eseguibile: lancia chmod +x start.sh")},
                          QStringLiteral("http://localhost:8000")}));
}

// A folder created and deleted over and over while it is scanned: whatever a scan catches, it
// finishes with the right name and proposes nothing from a source that the whole folder lacks (a
// lock file missed by the listing may change the package manager, so only sources are compared).
TEST(BadInput, FolderVanishingDuringTheScan)
{
    TestEnvironment env;
    const QString complete =
        copyFixture(QStringLiteral("vite-pnpm"), env.root() + QStringLiteral("/complete"));
    writeFile(complete + QStringLiteral("/manage.py"), "");
    writeFile(complete + QStringLiteral("/Makefile"), "run:\n");
    const ProjectDetection full = ProjectDetector::detect(complete);
    ASSERT_EQ(full.commands.size(), 5);

    const QString folder = env.root() + QStringLiteral("/flicker/vite-pnpm");
    std::atomic<bool> stop = false;
    std::thread churn([&] {
        while (!stop) {
            QDir().mkpath(folder);
            for (const QString& name : QDir(complete).entryList(QDir::Files | QDir::Hidden))
                QFile::copy(complete + u'/' + name, folder + u'/' + name);
            QDir(folder).removeRecursively();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const ProjectDetection detection = ProjectDetector::detect(folder);
        EXPECT_TRUE(detection.name == QStringLiteral("vite-shop")
                    || detection.name == QStringLiteral("vite-pnpm"))
            << detection.name.toStdString();
        for (const DetectedCommand& command : detection.commands) {
            const bool known =
                std::any_of(full.commands.begin(), full.commands.end(),
                            [&](const DetectedCommand& c) { return c.source == command.source; });
            EXPECT_TRUE(known) << command.source.toStdString();
        }
    }
    stop = true;
    churn.join();
}

} // namespace
