#pragma once

#include <QString>
#include <QStringList>

// How an app's command is handed to the user's login shell, so that the user's start-up files
// (PATH additions, version managers) apply as they do in a terminal.
class LoginShell
{
public:
    struct Invocation
    {
        QString program;       // absolute path that is spawned
        QStringList arguments; // the whole argument vector, program name first
        // bash, interactive without a terminal, complains about job control on standard error
        // before it runs anything: those lines are the shell's, not the app's.
        bool printsJobControlNotices = false;

        bool operator==(const Invocation&) const = default;
    };

    // The login shell of the password database, when it can be run; /bin/sh otherwise.
    [[nodiscard]] static QString userShell();
    // The shell at this path when it is an executable file; /bin/sh otherwise (none named, or
    // one that a package removal or a mistyped chsh left behind).
    [[nodiscard]] static QString runnableShell(const QString& path);

    // zsh and the ksh family: interactive login shell without job control; sh and dash: login
    // shell; a shell that does not speak the POSIX language (fish, nu, xonsh, csh...): bash from
    // PATH in its place. bash reads the command as a sourced script (see sourcedByBash).
    [[nodiscard]] static Invocation invocation(const QString& shell, const QString& command);

    // The -c argument that makes an interactive bash run command as a script it sources. bash,
    // interactive, writes lines of its own among the app's: "logout" when the command ends with
    // the exit builtin, "[1] 4242" for every background job, a tcsetattr complaint after a job
    // killed by a signal. A sourced script runs non-interactively in the same shell, after the same
    // start-up files and with their functions, aliases and variables, so none of those appear.
    // Its lines come from a here-document whose delimiter is no line of the command; a line of
    // its own before them puts standard input back to /dev/null (on the command's first line it
    // would show in bash's echo of a line with a syntax error).
    [[nodiscard]] static QString sourcedByBash(const QString& command);

    // One of bash's start-up complaints about job control, in English or in the language of the
    // current locale (the shell gets the program's own environment).
    [[nodiscard]] static bool isJobControlNotice(const QString& line);
};
