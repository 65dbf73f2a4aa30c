#include "DetectorTestSupport.h"
#include "TestEnvironment.h"
#include "env/ProjectDetector.h"

#include <gtest/gtest.h>

namespace {

using enum DetectionReliability;

struct NodeCase
{
    const char* title;
    QByteArray packageJSON;
    std::vector<const char*> lockFiles;
    const char* name;
    std::vector<DetectedCommand> commands;
    const char* url;
};

void PrintTo(const NodeCase& nodeCase, std::ostream* out)
{
    *out << nodeCase.title;
}

class NodeRule : public testing::TestWithParam<NodeCase>
{
};

TEST_P(NodeRule, ProposesScriptsNameAndFramework)
{
    TestEnvironment env;
    const NodeCase& expected = GetParam();
    const QString folder = makeProject(env.root(), "web", {{"package.json", expected.packageJSON}});
    for (const char* lockFile : expected.lockFiles)
        writeFile(folder + u'/' + QString::fromUtf8(lockFile), "lock\n");

    ProjectDetection wanted;
    wanted.name = QString::fromUtf8(expected.name);
    wanted.commands = QList<DetectedCommand>(expected.commands.begin(), expected.commands.end());
    if (expected.url)
        wanted.url = QString::fromUtf8(expected.url);
    EXPECT_EQ(ProjectDetector::detect(folder), wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeRule,
    testing::Values(
        NodeCase{"only start with npm",
                 R"({"scripts":{"start":"node server.js"}})",
                 {},
                 "web",
                 {detected("npm start", "package.json › start", high)},
                 nullptr},
        NodeCase{"start with pnpm is a run",
                 R"({"scripts":{"start":"node server.js"}})",
                 {"pnpm-lock.yaml"},
                 "web",
                 {detected("pnpm run start", "package.json › start", high)},
                 nullptr},
        NodeCase{"npm start when second",
                 R"({"scripts":{"start":"node s.js","dev":"nodemon s.js"}})",
                 {},
                 "web",
                 {detected("npm run dev", "package.json › dev", high),
                  detected("npm start", "package.json › start", medium)},
                 nullptr},
        NodeCase{"no preferred script: all low in name order",
                 R"({"scripts":{"test":"jest","build":"tsc","Zeta":"z","alpha":"a"}})",
                 {},
                 "web",
                 {detected("npm run Zeta", "package.json › Zeta", low),
                  detected("npm run alpha", "package.json › alpha", low),
                  detected("npm run build", "package.json › build", low),
                  detected("npm run test", "package.json › test", low)},
                 nullptr},
        NodeCase{"serve before preview with bun",
                 R"({"scripts":{"preview":"p","serve":"s","x":"y"}})",
                 {"bun.lockb"},
                 "web",
                 {detected("bun run serve", "package.json › serve", high),
                  detected("bun run preview", "package.json › preview", medium),
                  detected("bun run x", "package.json › x", low)},
                 nullptr},
        NodeCase{"pnpm lock beats yarn lock",
                 R"({"scripts":{"dev":"d"}})",
                 {"yarn.lock", "pnpm-lock.yaml"},
                 "web",
                 {detected("pnpm run dev", "package.json › dev", high)},
                 nullptr},
        NodeCase{"yarn lock beats bun lock",
                 R"({"scripts":{"dev":"d"}})",
                 {"bun.lock", "yarn.lock"},
                 "web",
                 {detected("yarn run dev", "package.json › dev", high)},
                 nullptr},
        NodeCase{
            "a number among the scripts: no scripts, name and framework still",
            R"({"name":"shop","scripts":{"dev":"vite","port":3000},"dependencies":{"vite":"5"}})",
            {},
            "shop",
            {},
            "http://localhost:5173"},
        NodeCase{"scripts that are not an object",
                 R"({"name":"shop","scripts":["vite"]})",
                 {},
                 "shop",
                 {},
                 nullptr},
        NodeCase{"dependencies with other values are ignored, script text still counts",
                 R"({"scripts":{"dev":"vite --port 4000"},"dependencies":{"next":{"v":1}}})",
                 {},
                 "web",
                 {detected("npm run dev", "package.json › dev", high)},
                 "http://localhost:5173"},
        NodeCase{"devDependencies alone name the framework",
                 R"({"dependencies":{"next":1},"devDependencies":{"react-scripts":"5"}})",
                 {},
                 "web",
                 {},
                 "http://localhost:3000"},
        NodeCase{"next wins over vite",
                 R"({"dependencies":{"vite":"5","next":"14"}})",
                 {},
                 "web",
                 {},
                 "http://localhost:3000"},
        NodeCase{"next in script text needs the space",
                 R"({"scripts":{"dev":"nextra-cli"}})",
                 {},
                 "web",
                 {detected("npm run dev", "package.json › dev", high)},
                 nullptr},
        NodeCase{"script names that are not plain words are quoted",
                 R"({"scripts":{"dev; rm -rf ~":"x","it's":"y","build:prod":"z"}})",
                 {},
                 "web",
                 {detected("npm run build:prod", "package.json › build:prod", low),
                  detected("npm run 'dev; rm -rf ~'", "package.json › dev; rm -rf ~", low),
                  detected("npm run 'it'\\''s'", "package.json › it's", low)},
                 nullptr},
        NodeCase{"an empty or non-text name is not taken",
                 R"({"name":"","scripts":{"dev":"d"}})",
                 {},
                 "web",
                 {detected("npm run dev", "package.json › dev", high)},
                 nullptr},
        NodeCase{"a numeric name is not taken", R"({"name":7})", {}, "web", {}, nullptr},
        NodeCase{"not JSON", R"({"name":"shop","scripts":{"dev":"vite"})", {}, "web", {}, nullptr},
        NodeCase{"top level not an object",
                 R"([{"name":"shop","scripts":{"dev":"vite"}}])",
                 {},
                 "web",
                 {},
                 nullptr},
        NodeCase{"empty file", "", {}, "web", {}, nullptr}),
    [](const testing::TestParamInfo<NodeCase>& param) {
        std::string name = param.param.title;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST(NodeRule, FirstRecognisedFrameworkStays)
{
    TestEnvironment env;
    const QString folder = makeProject(env.root(), "mixed",
                                       {{"package.json", R"({"devDependencies":{"vite":"5"}})"},
                                        {"manage.py", "import django\n"}});
    EXPECT_EQ(ProjectDetector::detect(folder).url, QStringLiteral("http://localhost:5173"));
}

TEST(NodeRule, PackageNameBeatsPyproject)
{
    TestEnvironment env;
    const QString folder = makeProject(env.root(), "mixed",
                                       {{"package.json", R"({"name":"front"})"},
                                        {"pyproject.toml", "[project]\nname = \"back\"\n"}});
    EXPECT_EQ(ProjectDetector::detect(folder).name, QStringLiteral("front"));
}

} // namespace
