#include "core/FileWatchError.h"

#include <cerrno>
#include <cstring>
#include <utility>

FileWatchError::FileWatchError(Kind kind, QString path, int error)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_errorNumber(error)
{}

FileWatchError FileWatchError::instanceFailure(int error)
{
    return {Kind::instanceLimit, {}, error};
}

FileWatchError FileWatchError::watchFailure(QString path, int error)
{
    const bool limit = error == ENOSPC || error == ENOMEM;
    return {limit ? Kind::watchLimit : Kind::unwatchable, std::move(path), error};
}

QString FileWatchError::description() const
{
    const QString reason = QString::fromLocal8Bit(std::strerror(m_errorNumber));
    switch (m_kind) {
    case Kind::instanceLimit:
        return QStringLiteral(
                   "Changes to files cannot be followed: no inotify instance could be "
                   "opened (%1); the limits are fs.inotify.max_user_instances, shared by "
                   "all programs of this user, and the open-file limit.")
            .arg(reason);
    case Kind::watchLimit:
        if (m_errorNumber == ENOSPC)
            return QStringLiteral("Changes to %1 cannot be followed: the user's limit of inotify "
                                  "watches (fs.inotify.max_user_watches) is reached.")
                .arg(m_path);
        return QStringLiteral("Changes to %1 cannot be followed: %2.").arg(m_path, reason);
    case Kind::unwatchable:
        return QStringLiteral("Changes to %1 cannot be followed: %2.").arg(m_path, reason);
    }
    return reason;
}
