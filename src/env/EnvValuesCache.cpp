#include "env/EnvValuesCache.h"

#include <QFile>
#include <QMutexLocker>

#include <utility>

namespace {

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

bool EnvValuesCache::Stamp::operator==(const Stamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size
           && sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

EnvValuesCache::EnvValuesCache(Clock clock)
    : m_clock(std::move(clock))
{}

EnvValuesCache& EnvValuesCache::shared()
{
    static EnvValuesCache cache;
    return cache;
}

std::optional<EnvValuesCache::Stamp> EnvValuesCache::stampOf(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// A time older than the settle age can no longer be given to a later change.
bool EnvValuesCache::isSettled(const std::optional<Stamp>& stamp) const
{
    if (!stamp)
        return true; // a path that does not exist has no time; its creation shows as a stamp
    const qint64 limit = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             m_clock().time_since_epoch() - settleAge)
                             .count();
    return nanoseconds(stamp->modified) < limit && nanoseconds(stamp->changed) < limit;
}

QMap<QString, QString> EnvValuesCache::values(const QString& key, const QString& listedFolder,
                                              const std::function<QStringList()>& listPaths,
                                              const Read& read, const Merge& merge)
{
    {
        const QMutexLocker lock(&m_mutex);
        const auto kept = m_entries.constFind(key);
        if (kept != m_entries.cend()) {
            bool unchanged = listedFolder.isEmpty() || stampOf(listedFolder) == kept->folder;
            for (qsizetype i = 0; unchanged && i < kept->paths.size(); ++i)
                unchanged = stampOf(kept->paths.at(i)) == kept->files.at(i);
            if (unchanged)
                return kept->values;
        }
    }

    // Each status is taken before what it guards is read: a change in between shows at the next
    // check as a different status, never as a kept old content.
    Entry entry;
    bool settled = true;
    if (!listedFolder.isEmpty()) {
        entry.folder = stampOf(listedFolder);
        settled = entry.folder.has_value() && isSettled(entry.folder);
    }
    entry.paths = listPaths();
    QList<QByteArray> contents;
    for (const QString& path : std::as_const(entry.paths)) {
        const std::optional<Stamp> stamp = stampOf(path);
        settled = settled && isSettled(stamp);
        entry.files.append(stamp);
        if (std::optional<QByteArray> content = read(path))
            contents.append(std::move(*content));
    }
    entry.values = merge(contents);

    const QMutexLocker lock(&m_mutex);
    if (!settled) {
        m_entries.remove(key);
        return entry.values;
    }
    if (m_entries.size() >= maxEntries)
        m_entries.clear();
    m_entries.insert(key, entry);
    return entry.values;
}
