#include "DetectorTestSupport.h"
#include "TestEnvironment.h"
#include "env/ProjectDetector.h"

#include <gtest/gtest.h>

namespace {

using enum DetectionReliability;

struct MainPyCase
{
    const char* title;
    QByteArray text;
    DetectedCommand command;
    const char* url;
};

void PrintTo(const MainPyCase& mainPyCase, std::ostream* out)
{
    *out << mainPyCase.title;
}

class PythonEntryPoint : public testing::TestWithParam<MainPyCase>
{
};

TEST_P(PythonEntryPoint, ProposesOneCommand)
{
    TestEnvironment env;
    const MainPyCase& expected = GetParam();
    const QString folder = makeProject(env.root(), "py", {{"main.py", expected.text}});
    const ProjectDetection detection = ProjectDetector::detect(folder);
    EXPECT_EQ(detection.commands, QList<DetectedCommand>{expected.command});
    EXPECT_EQ(detection.url,
              expected.url ? std::optional(QString::fromUtf8(expected.url)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PythonEntryPoint,
    testing::Values(
        MainPyCase{"plain assignment", "from fastapi import FastAPI\napp = FastAPI(\n)\n",
                   detected("uvicorn main:app --reload", "main.py (FastAPI)", high),
                   "http://localhost:8000"},
        MainPyCase{"annotated variable", "api: FastAPI = FastAPI(title=\"x\")\n",
                   detected("uvicorn main:api --reload", "main.py (FastAPI)", high),
                   "http://localhost:8000"},
        MainPyCase{"dotted annotation", "import fastapi\nsvc : fastapi.FastAPI=FastAPI()\n",
                   detected("uvicorn main:svc --reload", "main.py (FastAPI)", high),
                   "http://localhost:8000"},
        MainPyCase{"indented assignments do not count",
                   "def f():\n    inner = FastAPI()\nouter = FastAPI()\n",
                   detected("uvicorn main:outer --reload", "main.py (FastAPI)", high),
                   "http://localhost:8000"},
        MainPyCase{"lines split by a lone CR", "import fastapi\rserver = FastAPI()\r",
                   detected("uvicorn main:server --reload", "main.py (FastAPI)", high),
                   "http://localhost:8000"},
        MainPyCase{"no assignment falls back to app", "create(FastAPI())\n",
                   detected("uvicorn main:app --reload", "main.py (FastAPI)", high),
                   "http://localhost:8000"},
        MainPyCase{"uvicorn.run: run the file", "app = FastAPI()\nuvicorn.run(app)\n",
                   detected("python3 main.py", "main.py", low), "http://localhost:8000"},
        MainPyCase{"uvicorn.run with a main guard",
                   "app = FastAPI()\nif __name__ == \"__main__\":\n    uvicorn.run(app)\n",
                   detected("python3 main.py", "main.py", medium), "http://localhost:8000"},
        MainPyCase{"streamlit wins over FastAPI", "from streamlit import title\napp = FastAPI()\n",
                   detected("streamlit run main.py", "main.py (Streamlit)", high),
                   "http://localhost:8501"},
        MainPyCase{"flask", "import flask\n", detected("python3 main.py", "main.py", low),
                   "http://localhost:5000"},
        MainPyCase{"plain script", "print('hi')\n", detected("python3 main.py", "main.py", low),
                   nullptr},
        MainPyCase{"empty file", "", detected("python3 main.py", "main.py", low), nullptr}),
    [](const testing::TestParamInfo<MainPyCase>& param) {
        std::string name = param.param.title;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST(PythonRule, EntryPointsInOrderAfterDjangoWithFirstFramework)
{
    TestEnvironment env;
    const QString folder = makeProject(env.root(), "py",
                                       {{"server.py", "if __name__ == '__main__':\n    serve()\n"},
                                        {"run.py", "import flask\n"},
                                        {"app.py", "app = FastAPI()\n"},
                                        {"main.py", "print(1)\n"},
                                        {"manage.py", ""},
                                        {"cli.py", "if __name__ == '__main__':\n    pass\n"}});
    const ProjectDetection detection = ProjectDetector::detect(folder);
    EXPECT_EQ(
        detection.commands,
        (QList<DetectedCommand>{detected("python3 manage.py runserver", "manage.py (Django)", high),
                                detected("uvicorn app:app --reload", "app.py (FastAPI)", high),
                                detected("python3 server.py", "server.py", medium),
                                detected("python3 main.py", "main.py", low),
                                detected("python3 run.py", "run.py", low)}));
    EXPECT_EQ(detection.url, QStringLiteral("http://localhost:8000"));
}

struct PrefixCase
{
    std::vector<const char*> files;
    const char* command;
};

TEST(PythonRule, PrefixPrecedence)
{
    const std::vector<PrefixCase> cases{
        {{"uv.lock", "poetry.lock", ".venv/bin/activate"}, "uv run python3 manage.py runserver"},
        {{"poetry.lock", ".venv/bin/activate"}, "poetry run python3 manage.py runserver"},
        {{"env/bin/activate", "venv/bin/activate"},
         ". venv/bin/activate && python3 manage.py runserver"},
        {{".venv/bin/python", "env/bin/activate"},
         ". env/bin/activate && python3 manage.py runserver"},
        {{"venv/activate"}, "python3 manage.py runserver"},
    };
    for (const PrefixCase& prefixCase : cases) {
        TestEnvironment env;
        const QString folder = makeProject(env.root(), "site", {{"manage.py", ""}});
        for (const char* file : prefixCase.files)
            writeFile(folder + u'/' + QString::fromUtf8(file), "\n");
        const ProjectDetection detection = ProjectDetector::detect(folder);
        ASSERT_EQ(detection.commands.size(), 1);
        EXPECT_EQ(detection.commands[0].command, QString::fromUtf8(prefixCase.command));
    }
}

TEST(PythonRule, UvPrefixesEveryPythonCommand)
{
    TestEnvironment env;
    const QString folder = makeProject(env.root(), "py",
                                       {{"uv.lock", ""},
                                        {"manage.py", ""},
                                        {"main.py", "import streamlit\n"},
                                        {"app.py", "app = FastAPI()\n"},
                                        {"run.py", "print(1)\n"},
                                        {"package.json", R"({"scripts":{"dev":"vite"}})"}});
    const ProjectDetection detection = ProjectDetector::detect(folder);
    QStringList commands;
    for (const DetectedCommand& command : detection.commands)
        commands.append(command.command);
    EXPECT_EQ(commands, (QStringList{"npm run dev", "uv run python3 manage.py runserver",
                                     "uv run streamlit run main.py",
                                     "uv run uvicorn app:app --reload", "uv run python3 run.py"}));
}

struct PyprojectCase
{
    QByteArray text;
    const char* name;
};

TEST(PythonRule, PyprojectName)
{
    const std::vector<PyprojectCase> cases{
        {"[project]\nname = \"alpha\"\n", "alpha"},
        {"[tool.poetry]\nname='beta'\n", "beta"},
        {"[tool.other]\nname = \"no\"\n[project]\n\tname\t=  gamma  \n", "gamma"},
        {"[project]\nname = \"\"\nname = \"\"\"delta\"\"\"\n", "delta"},
        {"[project.urls]\nname = \"no\"\n", "proj"},
        {"name = \"top-level\"\n[project]\nversion = \"1\"\n", "proj"},
        {"[project]\nname: \"no equals\"\n", "proj"},
        {"[project]\r\nname = \"crlf\"\r\n", "crlf"},
    };
    for (const PyprojectCase& pyprojectCase : cases) {
        TestEnvironment env;
        const QString folder =
            makeProject(env.root(), "proj", {{"pyproject.toml", pyprojectCase.text}});
        EXPECT_EQ(ProjectDetector::detect(folder).name, QString::fromUtf8(pyprojectCase.name))
            << pyprojectCase.text.constData();
    }
}

} // namespace
