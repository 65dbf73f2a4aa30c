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

    // The login shell of the password database; /bin/sh when it names none.
    [[nodiscard]] static QString userShell();

    // zsh and the ksh family: interactive login shell without job control; sh and dash: login
    // shell; a shell that does not speak the POSIX language (fish, nu, xonsh, csh...): bash from
    // PATH in its place.
    [[nodiscard]] static Invocation invocation(const QString& shell, const QString& command);

    // One of bash's start-up complaints about job control, in English or in the language of the
    // current locale (the shell gets the program's own environment).
    [[nodiscard]] static bool isJobControlNotice(const QString& line);
};
