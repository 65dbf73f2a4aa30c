#include "DetectorTestSupport.h"
#include "TestEnvironment.h"
#include "env/ProjectDetector.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using enum DetectionReliability;

TEST(ToolRules, OnlyTheFirstMakeFileIsRead)
{
    TestEnvironment env;
    const QString lower = makeProject(
        env.root(), "lower",
        {{"makefile", "serve:\n\tpython3 -m http.server\n"}, {"GNUmakefile", "dev:\n"}});
    EXPECT_EQ(ProjectDetector::detect(lower).commands,
              QList<DetectedCommand>{detected("make serve", "makefile › serve", medium)});

    const QString gnu =
        makeProject(env.root(), "gnu", {{"GNUmakefile", "start :\ndev:all\nup::\n"}});
    EXPECT_EQ(ProjectDetector::detect(gnu).commands,
              (QList<DetectedCommand>{detected("make dev", "GNUmakefile › dev", medium),
                                      detected("make start", "GNUmakefile › start", medium),
                                      detected("make up", "GNUmakefile › up", medium)}));

    // The first name present is the one used, even when it cannot be read.
    const QString folder = makeProject(env.root(), "unreadable", {{"makefile", "run:\n"}});
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Makefile")));
    EXPECT_TRUE(ProjectDetector::detect(folder).commands.isEmpty());
}

TEST(ToolRules, ComposeFileOrder)
{
    TestEnvironment env;
    const QString folder = makeProject(
        env.root(), "stack",
        {{"docker-compose.yaml", "services: {}\n"}, {"docker-compose.yml", "services: {}\n"}});
    EXPECT_EQ(ProjectDetector::detect(folder).commands,
              QList<DetectedCommand>{detected("docker compose up", "docker-compose.yml", medium)});
}

TEST(ToolRules, ShellScriptsWithExecutePermission)
{
    TestEnvironment env;
    const QString folder = makeProject(env.root(), "scripts",
                                       {{"start.sh", "#!/bin/sh\n"},
                                        {"avvia.command", "#!/bin/sh\n"},
                                        {"deploy.sh", "#!/bin/sh\n"},
                                        {"Run Me.sh", "#!/bin/sh\n"},
                                        {"UPPER.SH", "#!/bin/sh\n"},
                                        {"notes.txt", ""}});
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // No execute bit at all: refused even to root, which passes the check on any one bit.
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/start.sh"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadOther));
    for (const char* name : {"avvia.command", "deploy.sh", "Run Me.sh"})
        ASSERT_TRUE(QFile::setPermissions(folder + u'/' + QString::fromUtf8(name), executable));

    EXPECT_EQ(ProjectDetector::detect(folder).commands,
              (QList<DetectedCommand>{detected("./'Run Me.sh'", "Run Me.sh", medium),
                                      detected("./avvia.command", "avvia.command", medium),
                                      detected("./start.sh", "start.sh", medium,
                                               "Non è eseguibile: lancia chmod +x start.sh"),
                                      detected("./deploy.sh", "deploy.sh", low)}));
}

TEST(ToolRules, ProcfileWebLines)
{
    TestEnvironment env;
    const QString folder = makeProject(
        env.root(), "heroku", {{"Procfile", "web:node a.js\r\nweb: node b.js  \nweb:\nWEB: no\n"}});
    EXPECT_EQ(ProjectDetector::detect(folder).commands,
              (QList<DetectedCommand>{detected("node a.js", "Procfile › web", medium),
                                      detected("node b.js", "Procfile › web", medium)}));
}

TEST(ReadmeRule, EarlierCommandsAreNotRepeatedAndOnlyCodeBlocksCount)
{
    TestEnvironment env;
    const QString folder =
        makeProject(env.root(), "app",
                    {{"package.json", R"({"scripts":{"dev":"vite"}})"},
                     {"Makefile", "run:\n"},
                     {"README.md", "npm run outside\n```\n$ npm run dev\nmake run\n"
                                   "yarn i\nnpm test\n```\nmake outside\n"}});
    EXPECT_EQ(ProjectDetector::detect(folder).commands,
              (QList<DetectedCommand>{detected("npm run dev", "package.json › dev", high),
                                      detected("make run", "Makefile › run", medium),
                                      detected("npm test", "README.md", low)}));
}

TEST(ReadmeRule, FileNameOrder)
{
    TestEnvironment env;
    const QString both =
        makeProject(env.root(), "both",
                    {{"README.md", "```\nmake a\n```\n"}, {"readme.md", "```\nmake b\n```\n"}});
    EXPECT_EQ(ProjectDetector::detect(both).commands,
              QList<DetectedCommand>{detected("make a", "README.md", low)});
    const QString capital = makeProject(env.root(), "capital", {{"Readme.md", "```\n./go\n```\n"}});
    EXPECT_EQ(ProjectDetector::detect(capital).commands,
              QList<DetectedCommand>{detected("./go", "Readme.md", low)});
}

TEST(Result, SortedByReliabilityKeepingDiscoveryOrder)
{
    TestEnvironment env;
    const QString folder =
        makeProject(env.root(), "all",
                    {{"package.json", R"({"scripts":{"build":"b","dev":"d","serve":"s"}})"},
                     {"manage.py", ""},
                     {"Makefile", "up:\n"},
                     {"compose.yml", ""},
                     {"README.md", "```\nuvicorn x:y\n```\n"}});
    EXPECT_EQ(
        ProjectDetector::detect(folder).commands,
        (QList<DetectedCommand>{detected("npm run dev", "package.json › dev", high),
                                detected("python3 manage.py runserver", "manage.py (Django)", high),
                                detected("npm run serve", "package.json › serve", medium),
                                detected("make up", "Makefile › up", medium),
                                detected("docker compose up", "compose.yml", medium),
                                detected("npm run build", "package.json › build", low),
                                detected("uvicorn x:y", "README.md", low)}));
}

TEST(Result, EmptyAndMissingFolders)
{
    TestEnvironment env;
    const QString empty = makeProject(env.root(), "empty", {});
    EXPECT_EQ(ProjectDetector::detect(empty),
              (ProjectDetection{QStringLiteral("empty"), {}, std::nullopt}));
    EXPECT_EQ(ProjectDetector::detect(empty + u'/'),
              (ProjectDetection{QStringLiteral("empty"), {}, std::nullopt}));
    EXPECT_EQ(ProjectDetector::detect(env.root() + QStringLiteral("/not-there")),
              (ProjectDetection{QStringLiteral("not-there"), {}, std::nullopt}));
}

TEST(Result, ReliabilityNamesOrderAndDefaultPorts)
{
    EXPECT_LT(DetectionReliability::low, DetectionReliability::medium);
    EXPECT_LT(DetectionReliability::medium, DetectionReliability::high);
    EXPECT_EQ(static_cast<int>(DetectionReliability::high), 2);
    EXPECT_EQ(detectionReliabilityName(low), QStringLiteral("low"));
    EXPECT_EQ(detectionReliabilityName(medium), QStringLiteral("medium"));
    EXPECT_EQ(detectionReliabilityName(high), QStringLiteral("high"));

    using Framework = ProjectDetector::Framework;
    const std::vector<std::pair<Framework, int>> ports{
        {Framework::vite, 5173},   {Framework::next, 3000},    {Framework::createReactApp, 3000},
        {Framework::django, 8000}, {Framework::uvicorn, 8000}, {Framework::streamlit, 8501},
        {Framework::flask, 5000}};
    for (const auto& [framework, port] : ports)
        EXPECT_EQ(ProjectDetector::defaultPort(framework), port);
}

} // namespace
