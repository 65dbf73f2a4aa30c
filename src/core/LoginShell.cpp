#include "core/LoginShell.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringTokenizer>

#include <algorithm>

#include <libintl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Family
{
    interactive,
    plain,
    foreign
};

Family familyOf(const QString& name)
{
    static const QStringList interactive{
        QStringLiteral("zsh"),  QStringLiteral("bash"),  QStringLiteral("rbash"),
        QStringLiteral("ksh"),  QStringLiteral("ksh93"), QStringLiteral("mksh"),
        QStringLiteral("lksh"), QStringLiteral("pdksh"), QStringLiteral("oksh")};
    static const QStringList plain{QStringLiteral("sh"), QStringLiteral("dash"),
                                   QStringLiteral("ash"), QStringLiteral("posh")};
    if (interactive.contains(name))
        return Family::interactive;
    if (plain.contains(name))
        return Family::plain;
    return Family::foreign;
}

bool isBash(const QString& name)
{
    return name == QStringLiteral("bash") || name == QStringLiteral("rbash");
}

// A restricted bash may not source a path with a slash in it, so it runs the command as given.
bool wrapsInSource(const QString& name)
{
    return name == QStringLiteral("bash");
}

struct Notices
{
    QString noJobControl;
    QString cannotSetGroup; // the part before the group number
};

// The texts bash prints, through its own message catalogue when the locale has one.
QList<Notices> knownNotices()
{
    const auto make = [](const char* noJobControl, const char* cannotSetGroup) {
        QString group = QString::fromLocal8Bit(cannotSetGroup);
        if (const qsizetype number = group.indexOf(QStringLiteral("%d")); number > 0)
            group.truncate(number);
        return Notices{QString::fromLocal8Bit(noJobControl), group};
    };
    const char* noJobControl = "no job control in this shell";
    const char* cannotSetGroup = "cannot set terminal process group (%d)";
    QList<Notices> notices{make(noJobControl, cannotSetGroup)};
    const Notices translated =
        make(dgettext("bash", noJobControl), dgettext("bash", cannotSetGroup));
    if (translated.noJobControl != notices.front().noJobControl)
        notices.append(translated);
    return notices;
}

} // namespace

QString LoginShell::userShell()
{
    const passwd* entry = getpwuid(getuid());
    return runnableShell(entry && entry->pw_shell ? QString::fromLocal8Bit(entry->pw_shell)
                                                  : QString());
}

QString LoginShell::runnableShell(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    struct stat status
    {
    };
    if (path.startsWith(QLatin1Char('/')) && ::stat(bytes.constData(), &status) == 0
        && S_ISREG(status.st_mode) && ::access(bytes.constData(), X_OK) == 0)
        return path;
    return QStringLiteral("/bin/sh");
}

QString LoginShell::sourcedByBash(const QString& command)
{
    // The delimiter gets one underscore more than the longest line of its own form in the
    // command, which takes one look at each line.
    const QString base = QStringLiteral("ORVANE_COMMAND_END");
    qsizetype underscores = -1;
    for (const QStringView line : QStringTokenizer(command, u'\n')) {
        if (!line.startsWith(base))
            continue;
        const QStringView rest = line.sliced(base.size());
        if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == u'_'; }))
            underscores = std::max(underscores, rest.size());
    }
    const QString delimiter = base + QString(underscores + 1, u'_');
    // "\exec": never an alias; "builtin exec" would undo its redirection when it returns.
    return QStringLiteral(". /dev/stdin <<'") + delimiter
           + QStringLiteral("'\n\\exec 0</dev/null\n") + command + u'\n' + delimiter + u'\n';
}

LoginShell::Invocation LoginShell::invocation(const QString& shell, const QString& command)
{
    QString program = shell;
    QString name = QFileInfo(shell).fileName();
    Family family = familyOf(name);
    if (family == Family::foreign) {
        const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        // Without bash anywhere, the POSIX shell every system has still runs the command.
        program = bash.isEmpty() ? QStringLiteral("/bin/sh") : bash;
        name = QFileInfo(program).fileName();
        family = bash.isEmpty() ? Family::plain : Family::interactive;
    }
    Invocation result;
    result.program = program;
    if (family == Family::interactive)
        result.arguments = {program,
                            QStringLiteral("-i"),
                            QStringLiteral("-l"),
                            QStringLiteral("+m"),
                            QStringLiteral("-c"),
                            wrapsInSource(name) ? sourcedByBash(command) : command};
    else
        result.arguments = {program, QStringLiteral("-l"), QStringLiteral("-c"), command};
    result.printsJobControlNotices = isBash(name);
    return result;
}

bool LoginShell::isJobControlNotice(const QString& line)
{
    // "<shell name>: <message>"; the name never holds a space.
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    if (colon <= 0 || line.left(colon).contains(QLatin1Char(' ')))
        return false;
    const QStringView message = QStringView(line).mid(colon + 2);
    // Never destroyed: the output readers of apps still running at exit may be here while the
    // program's statics are torn down.
    static const QList<Notices>& notices = *new QList<Notices>(knownNotices());
    for (const Notices& known : notices) {
        if (message == known.noJobControl || message.startsWith(known.cannotSetGroup))
            return true;
    }
    return false;
}
