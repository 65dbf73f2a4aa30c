#include "DetectorTestSupport.h"
#include "TestEnvironment.h"
#include "env/ProjectDetector.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

struct URLCase
{
    const char* title;
    std::vector<std::pair<const char*, QByteArray>> envFiles;
    const char* url;
};

// The vite fixture recognises a framework; the .env files of its folder decide whether the
// proposal names the framework's port or the folder's own PORT.
TEST(DetectedURL, FolderEnvPortBeatsTheFramework)
{
    const std::vector<URLCase> cases{
        {"no .env", {}, "http://localhost:5173"},
        {"PORT in .env", {{".env", "PORT=4000\n"}}, "http://localhost:${PORT}"},
        {"empty PORT", {{".env", "PORT=\n"}}, "http://localhost:${PORT}"},
        {"PORT only in .env.local",
         {{".env", "HOST=x\n"}, {".env.local", "export PORT=1\n"}},
         "http://localhost:${PORT}"},
        {"other variables only", {{".env", "VITE_PORT=4000\nport=1\n"}}, "http://localhost:5173"},
        {"PORT only in an example file",
         {{".env.example", "PORT=4000\n"}, {".env.local.sample", "PORT=1\n"}},
         "http://localhost:5173"},
        {"a .env that is not UTF-8", {{".env", "PORT=\xff\xfe\n"}}, "http://localhost:5173"},
    };
    for (const URLCase& urlCase : cases) {
        TestEnvironment env;
        const QString folder = copyFixture(QStringLiteral("vite-pnpm"), env.root());
        for (const auto& [name, bytes] : urlCase.envFiles)
            writeFile(folder + u'/' + QString::fromUtf8(name), bytes);
        EXPECT_EQ(ProjectDetector::detect(folder).url, QString::fromUtf8(urlCase.url))
            << urlCase.title;
    }
}

TEST(DetectedURL, PortWithoutFrameworkAndFolderNamedEnv)
{
    TestEnvironment env;
    const QString bare = makeProject(env.root(), "bare", {{".env", "PORT=9000\n"}});
    EXPECT_EQ(
        ProjectDetector::detect(bare),
        (ProjectDetection{QStringLiteral("bare"), {}, QStringLiteral("http://localhost:${PORT}")}));

    const QString folderEnv = makeProject(env.root(), "folder-env", {{".env/PORT", "PORT=9000\n"}});
    EXPECT_EQ(ProjectDetector::detect(folderEnv).url, std::nullopt);
}

} // namespace
