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

// The ports of the listening sockets among the process's descriptors, each once, in the order
// found. Stops reading once every port has been seen.
std::vector<quint16> portsListenedOn(DIR* descriptors,
                                     const std::vector<ListeningSockets::Socket>& sockets,
                                     size_t portCount)
{
    static constexpr char prefix[] = "socket:[";
    static constexpr size_t prefixLength = sizeof prefix - 1;
    std::vector<quint16> ports;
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
        if (!inode)
            continue;
        const auto found =
            std::lower_bound(sockets.begin(), sockets.end(), static_cast<ino_t>(*inode),
                             [](const ListeningSockets::Socket& socket, ino_t value) {
                                 return socket.inode < value;
                             });
        if (found == sockets.end() || found->inode != static_cast<ino_t>(*inode)
            || std::find(ports.begin(), ports.end(), found->port) != ports.end())
            continue;
        ports.push_back(found->port);
        if (ports.size() == portCount)
            break;
    }
    return ports;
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
    return listeners(QList<quint16>{port}).value(port);
}

QHash<quint16, QList<PortOwner>> listeners(const QList<quint16>& ports)
{
    const std::vector<ListeningSockets::Socket> sockets = ListeningSockets::sockets(ports);
    if (sockets.empty())
        return {};
    std::vector<quint16> listenedPorts;
    for (const ListeningSockets::Socket& socket : sockets)
        listenedPorts.push_back(socket.port);
    std::sort(listenedPorts.begin(), listenedPorts.end());
    const size_t portCount = static_cast<size_t>(
        std::unique(listenedPorts.begin(), listenedPorts.end()) - listenedPorts.begin());

    const Directory proc(::opendir("/proc"));
    if (!proc)
        return {};
    const int procFD = ::dirfd(proc.get());
    const uid_t user = ::geteuid();
    QHash<quint16, QList<PortOwner>> owners;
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
        if (!descriptors)
            continue;
        const std::vector<quint16> held = portsListenedOn(descriptors.get(), sockets, portCount);
        if (held.empty())
            continue;
        const pid_t pgid = ::getpgid(*pid);
        if (pgid < 0)
            continue; // ended meanwhile
        const PortOwner owner{*pid, pgid, shortName(*pid)};
        for (const quint16 port : held)
            owners[port].append(owner);
    }
    return owners;
}

} // namespace ProcessTable
