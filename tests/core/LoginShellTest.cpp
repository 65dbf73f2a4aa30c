#include "core/LoginShell.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(LoginShell, ArgumentsDependOnTheShellFamily)
{
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    ASSERT_FALSE(bash.isEmpty());
    const QString cmd = QStringLiteral("npm run dev");
    const auto interactive = [&](const QString& program, const QString& argument) {
        return QStringList{program,
                           QStringLiteral("-i"),
                           QStringLiteral("-l"),
                           QStringLiteral("+m"),
                           QStringLiteral("-c"),
                           argument};
    };
    // bash sources the command from a here-document.
    const QString sourced = QStringLiteral(". /dev/stdin <<'ORVANE_COMMAND_END'\n"
                                           "\\exec 0</dev/null\nnpm run dev\n"
                                           "ORVANE_COMMAND_END\n");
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
         {QStringLiteral("/bin/zsh"), interactive(QStringLiteral("/bin/zsh"), cmd), false}},
        {QStringLiteral("/usr/bin/bash"),
         {QStringLiteral("/usr/bin/bash"), interactive(QStringLiteral("/usr/bin/bash"), sourced),
          true}},
        // A restricted bash may not source /dev/stdin.
        {QStringLiteral("/bin/rbash"),
         {QStringLiteral("/bin/rbash"), interactive(QStringLiteral("/bin/rbash"), cmd), true}},
        {QStringLiteral("/bin/ksh"),
         {QStringLiteral("/bin/ksh"), interactive(QStringLiteral("/bin/ksh"), cmd), false}},
        {QStringLiteral("/bin/mksh"),
         {QStringLiteral("/bin/mksh"), interactive(QStringLiteral("/bin/mksh"), cmd), false}},
        {QStringLiteral("/bin/sh"),
         {QStringLiteral("/bin/sh"), plain(QStringLiteral("/bin/sh")), false}},
        {QStringLiteral("/usr/bin/dash"),
         {QStringLiteral("/usr/bin/dash"), plain(QStringLiteral("/usr/bin/dash")), false}},
        {QStringLiteral("/usr/bin/fish"), {bash, interactive(bash, sourced), true}},
        {QStringLiteral("/usr/bin/nu"), {bash, interactive(bash, sourced), true}},
        {QStringLiteral("/usr/bin/xonsh"), {bash, interactive(bash, sourced), true}},
        {QStringLiteral("/bin/tcsh"), {bash, interactive(bash, sourced), true}},
        {QStringLiteral("/bin/csh"), {bash, interactive(bash, sourced), true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginShell::invocation(c.shell, cmd), c.expected) << c.shell.toStdString();
}

TEST(LoginShell, UserShellIsAnAbsolutePath)
{
    EXPECT_TRUE(LoginShell::userShell().startsWith(QLatin1Char('/')));
}

TEST(LoginShell, AShellThatCannotRunGivesWayToBinSh)
{
    TestEnvironment env;
    const QString script = env.root() + QStringLiteral("/myshell");
    writeFile(script, "#!/bin/sh\n");
    const QString plainFile = env.root() + QStringLiteral("/notes");
    writeFile(plainFile, "not a shell\n");
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ExeGroup | QFile::ExeOther));
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    const QString sh = QStringLiteral("/bin/sh");
    const std::pair<QString, QString> cases[] = {
        {bash, bash},
        {script, script},
        {QString(), sh},
        {QStringLiteral("/usr/bin/no-such-shell"), sh},
        {plainFile, sh},              // not executable
        {env.root(), sh},             // a folder
        {QStringLiteral("bash"), sh}, // not a path
    };
    for (const auto& [named, chosen] : cases)
        EXPECT_EQ(LoginShell::runnableShell(named), chosen) << named.toStdString();
}

TEST(LoginShell, TheHereDocumentEndsWhereNoLineOfTheCommandDoes)
{
    const QString base = QStringLiteral("ORVANE_COMMAND_END");
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("echo hi"), base},
        {QStringLiteral("cat <<ORVANE_COMMAND_END\nx\nORVANE_COMMAND_END"), base + u'_'},
        {QStringLiteral("a\nORVANE_COMMAND_END___\nORVANE_COMMAND_END_x\nORVANE_COMMAND_END_"),
         base + QStringLiteral("____")},
        {QStringLiteral(" ORVANE_COMMAND_END\nORVANE_COMMAND_END \nORVANE_COMMAND_END\r"), base},
    };
    for (const auto& [command, delimiter] : cases) {
        const QString wrapped = LoginShell::sourcedByBash(command);
        EXPECT_TRUE(wrapped.startsWith(QStringLiteral(". /dev/stdin <<'") + delimiter + u'\''))
            << command.toStdString();
        EXPECT_TRUE(wrapped.endsWith(command + u'\n' + delimiter + u'\n')) << command.toStdString();
    }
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
