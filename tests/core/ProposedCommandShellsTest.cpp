#include "RunnerProbe.h"
#include "TestEnvironment.h"

#include "env/ProjectDetector.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The command the detector proposes for a project with a virtualenv runs through every login
// shell the runner supports that this machine has, and the virtualenv is active for the rest of
// the command.
TEST(ProposedCommandShells, TheVirtualenvCommandRunsInEveryLoginShell)
{
    TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/site");
    writeFile(folder + QStringLiteral("/manage.py"), "");
    // A stand-in virtualenv: activate puts its bin folder first on PATH, as the real one does,
    // and the python3 there says that it ran.
    writeFile(
        folder + QStringLiteral("/.venv/bin/activate"),
        "VIRTUAL_ENV=\"$PWD/.venv\"\nPATH=\"$VIRTUAL_ENV/bin:$PATH\"\nexport VIRTUAL_ENV PATH\n");
    const QString python = folder + QStringLiteral("/.venv/bin/python3");
    writeFile(python, "#!/bin/sh\necho \"venv python3 $*\"\n");
    ASSERT_TRUE(
        QFile::setPermissions(python, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ProjectDetection detection = ProjectDetector::detect(folder);
    ASSERT_EQ(detection.commands.size(), 1);
    const QString command = detection.commands.front().command;

    QStringList shells{QStringLiteral("/bin/sh")};
    for (const char* name : {"dash", "bash", "zsh", "ksh", "mksh"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            shells.append(path);
    }
    ASSERT_GE(shells.size(), 2); // sh and bash at the least
    for (const QString& shell : shells) {
        auto probe = RunnerProbe::create();
        ASSERT_TRUE(probe->start(command, shell, folder)) << shell.toStdString();
        ASSERT_TRUE(probe->waitForExit()) << shell.toStdString();
        EXPECT_EQ(probe->out(), QStringList{QStringLiteral("venv python3 manage.py runserver")})
            << shell.toStdString() << ": " << probe->err().join(u'|').toStdString();
        EXPECT_EQ(probe->termination(), ProcessRunner::Termination::exited(0))
            << shell.toStdString();
    }
}
