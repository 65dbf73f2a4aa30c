#include "core/ProcessTable.h"

#include "core/ListeningSockets.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

struct DirectoryCloser
{
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// Opens a folder below an open folder; the returned stream owns the descriptor.
Directory openDirectoryAt(int parent, const char* path)
{
    const int fd = ::openat(parent, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* directory = ::fdopendir(fd);
    if (!directory)
        ::close(fd);
    return Directory(directory);
}

template<typename Number>
std::optional<Number> parseNumber(const char* begin, const char* end)
{
    Number value{};
    const auto [rest, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

qint64 nanoseconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return qint64{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The wall-clock moment of boot: the btime of /proc/stat, with the fraction it rounds away.
qint64 bootTimeMs()
{
    return (nanoseconds(CLOCK_REALTIME) - nanoseconds(CLOCK_BOOTTIME)) / 1'000'000;
}

bool ownsListeningSocket(DIR* descriptors, const std::vector<ino_t>& inodes)
{
    static constexpr char prefix[] = "socket:[";
    static constexpr size_t prefixLength = sizeof prefix - 1;
    const int folder = ::dirfd(descriptors);
    while (const dirent* entry = ::readdir(descriptors)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[64];
        const ssize_t length = ::readlinkat(folder, entry->d_name, target, sizeof target);
        if (length <= static_cast<ssize_t>(prefixLength + 1)
            || std::memcmp(target, prefix, prefixLength) != 0 || target[length - 1] != ']')
            continue;
        const auto inode =
            parseNumber<unsigned long long>(target + prefixLength, target + length - 1);
        if (inode && std::binary_search(inodes.begin(), inodes.end(), static_cast<ino_t>(*inode)))
            return true;
    }
    return false;
}

QString shortName(qint32 pid)
{
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    QString name;
    if (file.open(QIODevice::ReadOnly))
        name = QString::fromUtf8(file.readAll());
    if (name.endsWith(u'\n'))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("processo ") + QString::number(pid) : name;
}

} // namespace

namespace ProcessTable {

std::optional<qint64> startTicks(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    // The name in parentheses may itself hold spaces and parentheses: the fields that follow
    // start after the last ')', with the state (field 3); the start time is field 22.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex)
        return std::nullopt;
    const QByteArray& field = fields.at(startTimeIndex);
    return parseNumber<qint64>(field.constData(), field.constData() + field.size());
}

std::optional<QDateTime> startTime(pid_t pid)
{
    const std::optional<qint64> ticks = startTicks(pid);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ticks || ticksPerSecond <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(bootTimeMs() + *ticks * 1000 / ticksPerSecond, Qt::UTC);
}

QList<PortOwner> listeners(quint16 port)
{
    const std::vector<ino_t> inodes = ListeningSockets::inodes(port);
    if (inodes.empty())
        return {};
    const Directory proc(::opendir("/proc"));
    if (!proc)
        return {};
    const int procFD = ::dirfd(proc.get());
    const uid_t user = ::geteuid();
    QList<PortOwner> owners;
    while (const dirent* entry = ::readdir(proc.get())) {
        const auto pid =
            parseNumber<qint32>(entry->d_name, entry->d_name + std::strlen(entry->d_name));
        if (!pid || *pid <= 0)
            continue;
        struct stat info
        {
        };
        if (::fstatat(procFD, entry->d_name, &info, 0) != 0 || info.st_uid != user)
            continue;
        char path[32];
        std::snprintf(path, sizeof path, "%d/fd", *pid);
        const Directory descriptors = openDirectoryAt(procFD, path);
        if (!descriptors || !ownsListeningSocket(descriptors.get(), inodes))
            continue;
        const pid_t pgid = ::getpgid(*pid);
        if (pgid < 0)
            continue; // ended meanwhile
        owners.append(PortOwner{*pid, pgid, shortName(*pid)});
    }
    return owners;
}

} // namespace ProcessTable
