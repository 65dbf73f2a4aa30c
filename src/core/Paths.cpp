#include "core/Paths.h"

#include <QDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString envOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // The XDG base directory rules ignore relative values.
    return value.startsWith(QLatin1Char('/')) ? value : fallback;
}

QString passwdHome(uid_t uid)
{
    const passwd* entry = getpwuid(uid);
    return entry && entry->pw_dir ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

} // namespace

namespace Paths {

QString home()
{
    const QString value = qEnvironmentVariable("HOME");
    return value.isEmpty() ? passwdHome(getuid()) : value;
}

QString dataFolder()
{
    return envOr("XDG_DATA_HOME", home() + QStringLiteral("/.local/share"))
           + QStringLiteral("/Brevant");
}

QString appsFile()
{
    return dataFolder() + QStringLiteral("/apps.json");
}
QString runningFile()
{
    return dataFolder() + QStringLiteral("/running.json");
}
QString activityFile()
{
    return dataFolder() + QStringLiteral("/mcp-activity.json");
}
QString envBackupRoot()
{
    return dataFolder() + QStringLiteral("/env-backups");
}

QString instanceLockFile()
{
    return dataFolder() + QStringLiteral("/instance.lock");
}

QString configHome()
{
    return envOr("XDG_CONFIG_HOME", home() + QStringLiteral("/.config"));
}

QString preferencesFile()
{
    return configHome() + QStringLiteral("/Brevant/preferences.json");
}

QString runtimeFolder()
{
    const QString xdg = envOr("XDG_RUNTIME_DIR", QString());
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/Brevant");
    // Agent clients start the relay without XDG_RUNTIME_DIR; the login manager's folder is
    // still there and is ours when its owner is us.
    const QByteArray userRun = "/run/user/" + QByteArray::number(getuid());
    struct stat info
    {
    };
    if (stat(userRun.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid())
        return QString::fromLocal8Bit(userRun) + QStringLiteral("/Brevant");
    return {};
}

QString socketPath()
{
    const QString runtime = runtimeFolder();
    return (runtime.isEmpty() ? dataFolder() : runtime) + QStringLiteral("/mcp.sock");
}

QString autostartFolder()
{
    return configHome() + QStringLiteral("/autostart");
}

QString claudeDesktopConfig()
{
    return configHome() + QStringLiteral("/Claude/claude_desktop_config.json");
}

QString expandTilde(const QString& path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return home() + rest;
    const passwd* entry = getpwnam(user.toLocal8Bit().constData());
    if (!entry || !entry->pw_dir)
        return path; // an unknown user stays as written, as in the shell
    return QString::fromLocal8Bit(entry->pw_dir) + rest;
}

} // namespace Paths
