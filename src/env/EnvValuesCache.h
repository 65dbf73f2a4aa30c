#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/stat.h>

// The merged .env values of app folders, kept between calls while nothing they were read from has
// changed: agents list every app's address at each call, and reading every folder and file again
// each time is most of that call's cost.
//
// A kept result is checked against the status of the folder (its entries) and of each file read,
// taken before reading: device, inode, size, modification and change time. Any change to a file
// or to the folder's entries sets its change time to the present, so a result is kept only when
// every time involved is at least the settle age old (two seconds): a change made later always
// shows as a different time, even on file systems whose clock moves in coarse steps. Safe on any
// thread.
class EnvValuesCache
{
public:
    // The status a result depends on; none for a path that does not exist.
    struct Stamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};

        bool operator==(const Stamp& other) const;
    };
    using Read = std::function<std::optional<QByteArray>(const QString& path)>;
    using Merge = std::function<QMap<QString, QString>(const QList<QByteArray>& contents)>;
    // The present time, which the times of the files are compared with.
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Bound on the folders remembered; beyond it everything is forgotten at once.
    static constexpr qsizetype maxEntries = 4096;
    static constexpr std::chrono::milliseconds settleAge{2000};

    // Tests give a clock of their own, to let their files age without waiting for it; it is called
    // on the threads that call values().
    explicit EnvValuesCache(Clock clock = [] { return std::chrono::system_clock::now(); });

    static EnvValuesCache& shared();

    // The values merged by `merge` from the files of `listPaths()` (in precedence order, those
    // that `read` could read), kept under `key`. `listedFolder` is the folder whose entries
    // decide the paths, or empty when they do not depend on one.
    [[nodiscard]] QMap<QString, QString> values(const QString& key, const QString& listedFolder,
                                                const std::function<QStringList()>& listPaths,
                                                const Read& read, const Merge& merge);

    [[nodiscard]] static std::optional<Stamp> stampOf(const QString& path);

private:
    struct Entry
    {
        std::optional<Stamp> folder;
        QStringList paths;
        QList<std::optional<Stamp>> files;
        QMap<QString, QString> values;
    };

    [[nodiscard]] bool isSettled(const std::optional<Stamp>& stamp) const;

    const Clock m_clock;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};
