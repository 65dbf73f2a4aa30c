#include "DetectorTestSupport.h"
#include "TestEnvironment.h"
#include "env/ProjectDetector.h"

#include <gtest/gtest.h>

namespace {

using enum DetectionReliability;

struct FixtureCase
{
    const char* fixture;
    const char* name;
    std::vector<DetectedCommand> commands;
    const char* url;
};

void PrintTo(const FixtureCase& fixtureCase, std::ostream* out)
{
    *out << fixtureCase.fixture;
}

class ProjectDetectorFixtures : public testing::TestWithParam<FixtureCase>
{
};

TEST_P(ProjectDetectorFixtures, FullDetection)
{
    TestEnvironment env;
    const FixtureCase& expected = GetParam();
    const QString folder = copyFixture(QString::fromUtf8(expected.fixture), env.root());

    const ProjectDetection detection = ProjectDetector::detect(folder);

    ProjectDetection wanted;
    wanted.name = QString::fromUtf8(expected.name);
    wanted.commands = QList<DetectedCommand>(expected.commands.begin(), expected.commands.end());
    if (expected.url)
        wanted.url = QString::fromUtf8(expected.url);
    EXPECT_EQ(detection, wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Ecosystems, ProjectDetectorFixtures,
    testing::Values(
        FixtureCase{"vite-pnpm",
                    "vite-shop",
                    {detected("pnpm run dev", "package.json › dev", high),
                     detected("pnpm run build", "package.json › build", low),
                     detected("pnpm run lint", "package.json › lint", low)},
                    "http://localhost:5173"},
        FixtureCase{"next-yarn",
                    "next-blog",
                    {detected("yarn run dev", "package.json › dev", high),
                     detected("yarn run start", "package.json › start", medium),
                     detected("yarn run build", "package.json › build", low),
                     detected("yarn run lint", "package.json › lint", low)},
                    "http://localhost:3000"},
        FixtureCase{"django-venv",
                    "django-venv",
                    {detected(". .venv/bin/activate && python3 manage.py runserver",
                              "manage.py (Django)", high)},
                    "http://localhost:8000"},
        FixtureCase{"fastapi-uv",
                    "orders-api",
                    {detected("uv run uvicorn main:api --reload", "main.py (FastAPI)", high),
                     detected("uv run python3 run.py", "run.py", medium)},
                    "http://localhost:8000"},
        FixtureCase{"flask",
                    "flask",
                    {detected("python3 app.py", "app.py", medium)},
                    "http://localhost:5000"},
        FixtureCase{"streamlit",
                    "sales-dashboard",
                    {detected("poetry run streamlit run main.py", "main.py (Streamlit)", high)},
                    "http://localhost:8501"},
        FixtureCase{"makefile",
                    "makefile",
                    {detected("make run", "Makefile › run", medium),
                     detected("make up", "Makefile › up", medium)},
                    nullptr},
        FixtureCase{"compose",
                    "compose",
                    {detected("docker compose up", "compose.yaml", medium),
                     detected("docker compose logs -f web", "README.md", low)},
                    nullptr},
        FixtureCase{"procfile",
                    "procfile",
                    {detected("gunicorn shop.wsgi --bind 0.0.0.0:$PORT", "Procfile › web", medium)},
                    "http://localhost:${PORT}"},
        FixtureCase{"readme-only",
                    "readme-only",
                    {detected("python3 -m http.server 8080", "README.md", low),
                     detected("./scripts/serve.sh --port 8080", "README.md", low),
                     detected("make dev", "README.md", low),
                     detected("uvicorn app:app", "README.md", low),
                     detected("npm  run  build", "README.md", low)},
                    nullptr}),
    [](const testing::TestParamInfo<FixtureCase>& param) {
        std::string name = param.param.fixture;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
