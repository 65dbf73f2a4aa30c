#include "core/LoginShell.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(LoginShell, ArgumentsDependOnTheShellFamily)
{
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    ASSERT_FALSE(bash.isEmpty());
    const QString cmd = QStringLiteral("npm run dev");
    const auto interactive = [&](const QString& program) {
        return QStringList{program,
                           QStringLiteral("-i"),
                           QStringLiteral("-l"),
                           QStringLiteral("+m"),
                           QStringLiteral("-c"),
                           cmd};
    };
    const auto plain = [&](const QString& program) {
        return QStringList{program, QStringLiteral("-l"), QStringLiteral("-c"), cmd};
    };
    struct Case
    {
        QString shell;
        LoginShell::Invocation expected;
    };
    const Case cases[] = {
        {QStringLiteral("/bin/zsh"),
         {QStringLiteral("/bin/zsh"), interactive(QStringLiteral("/bin/zsh")), false}},
        {QStringLiteral("/usr/bin/bash"),
         {QStringLiteral("/usr/bin/bash"), interactive(QStringLiteral("/usr/bin/bash")), true}},
        {QStringLiteral("/bin/ksh"),
         {QStringLiteral("/bin/ksh"), interactive(QStringLiteral("/bin/ksh")), false}},
        {QStringLiteral("/bin/mksh"),
         {QStringLiteral("/bin/mksh"), interactive(QStringLiteral("/bin/mksh")), false}},
        {QStringLiteral("/bin/sh"),
         {QStringLiteral("/bin/sh"), plain(QStringLiteral("/bin/sh")), false}},
        {QStringLiteral("/usr/bin/dash"),
         {QStringLiteral("/usr/bin/dash"), plain(QStringLiteral("/usr/bin/dash")), false}},
        {QStringLiteral("/usr/bin/fish"), {bash, interactive(bash), true}},
        {QStringLiteral("/usr/bin/nu"), {bash, interactive(bash), true}},
        {QStringLiteral("/usr/bin/xonsh"), {bash, interactive(bash), true}},
        {QStringLiteral("/bin/tcsh"), {bash, interactive(bash), true}},
        {QStringLiteral("/bin/csh"), {bash, interactive(bash), true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginShell::invocation(c.shell, cmd), c.expected) << c.shell.toStdString();
}

TEST(LoginShell, UserShellIsAnAbsolutePath)
{
    EXPECT_TRUE(LoginShell::userShell().startsWith(QLatin1Char('/')));
}

TEST(LoginShell, RecognisesOnlyBashJobControlComplaints)
{
    const std::pair<const char*, bool> cases[] = {
        {"bash: cannot set terminal process group (-1): Inappropriate ioctl for device", true},
        {"bash: cannot set terminal process group (4242): Inappropriate ioctl for device", true},
        {"bash: no job control in this shell", true},
        {"rbash: no job control in this shell", true},
        {"no job control in this shell", false},
        {"bash: no job control in this shell!", false},
        {"my app: no job control in this shell", false},
        {"bash: pyenv: command not found", false},
        {"", false},
    };
    for (const auto& [line, notice] : cases)
        EXPECT_EQ(LoginShell::isJobControlNotice(QString::fromUtf8(line)), notice) << line;
}
