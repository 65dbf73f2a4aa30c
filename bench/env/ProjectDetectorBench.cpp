#include "env/ProjectDetector.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Mean time of one detection, in microseconds.
double microsecondsPerDetection(const QString& folder, int rounds)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype commands = 0;
    for (int i = 0; i < rounds; ++i)
        commands += ProjectDetector::detect(folder).commands.size();
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / rounds;
    if (commands == 0)
        std::fprintf(stderr, "no commands detected in %s\n", qPrintable(folder));
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;

    // A typical project: every rule has a file to read.
    const QString typical = root.path() + QStringLiteral("/typical");
    QDir().mkpath(typical + QStringLiteral("/.venv/bin"));
    write(
        typical + QStringLiteral("/package.json"),
        R"({"name":"shop","scripts":{"dev":"vite","build":"vite build","lint":"eslint ."},"devDependencies":{"vite":"5"}})");
    write(typical + QStringLiteral("/pnpm-lock.yaml"), "lockfileVersion: '9.0'\n");
    write(typical + QStringLiteral("/.venv/bin/activate"), "\n");
    write(typical + QStringLiteral("/pyproject.toml"), "[project]\nname = \"shop\"\n");
    write(typical + QStringLiteral("/main.py"), "from fastapi import FastAPI\napp = FastAPI()\n");
    write(typical + QStringLiteral("/Makefile"), "run:\n\tpython3 main.py\ndev:\n\tnpm run dev\n");
    write(typical + QStringLiteral("/compose.yaml"), "services: {}\n");
    write(typical + QStringLiteral("/start.sh"), "#!/bin/sh\n");
    write(typical + QStringLiteral("/Procfile"), "web: gunicorn app:app\n");
    write(typical + QStringLiteral("/README.md"),
          "```\npnpm install\npnpm run dev\nmake run\n```\n");
    std::printf("detect typical project: %.1f us\n", microsecondsPerDetection(typical, 2000));

    // A folder with many entries and text files far beyond the read limit.
    const QString crowded = root.path() + QStringLiteral("/crowded");
    QDir().mkpath(crowded);
    for (int i = 0; i < 10000; ++i)
        write(crowded + QStringLiteral("/file%1.txt").arg(i), "");
    write(crowded + QStringLiteral("/manage.py"), "");
    for (const char* name : {"Makefile", "README.md", "main.py"}) {
        QFile big(crowded + u'/' + QString::fromUtf8(name));
        if (!big.open(QIODevice::WriteOnly) || !big.resize(100 * 1024 * 1024))
            std::fprintf(stderr, "cannot create %s\n", name);
    }
    std::printf("detect 10000 entries and three 100 MB files: %.1f us\n",
                microsecondsPerDetection(crowded, 50));
    return 0;
}
