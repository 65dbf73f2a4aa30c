#pragma once

#include <QString>

// Why a file or folder cannot be watched for changes.
class FileWatchError
{
public:
    enum class Kind
    {
        // No inotify instance: the user's limit (fs.inotify.max_user_instances, shared by every
        // program of the user) or the process's open-file limit is reached.
        instanceLimit,
        // No more watches: the user's limit (fs.inotify.max_user_watches) or kernel memory.
        watchLimit,
        // The path itself cannot be watched: missing, not reachable, not a folder where one is
        // asked for.
        unwatchable,
    };

    // A failed inotify_init1.
    [[nodiscard]] static FileWatchError instanceFailure(int error);
    // A failed inotify_add_watch on path.
    [[nodiscard]] static FileWatchError watchFailure(QString path, int error);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // Past a system limit: something the user can fix, unlike a path that is simply not there.
    [[nodiscard]] bool isLimit() const { return m_kind != Kind::unwatchable; }
    [[nodiscard]] int errorNumber() const { return m_errorNumber; }
    [[nodiscard]] QString description() const;

    bool operator==(const FileWatchError&) const = default;

private:
    FileWatchError(Kind kind, QString path, int error);

    Kind m_kind;
    QString m_path;
    int m_errorNumber;
};
