#include "core/InstanceLock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The holder writes its pid just after taking the lock; a second copy that looks in between
// waits this long, in steps, before calling the pid unknown.
constexpr int pidReadAttempts = 10;
constexpr auto pidReadPause = 5ms;
// A pid in decimal with its line feed, and room to spare.
constexpr std::size_t pidBytes = 32;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however long the file grows
    return lock;
}

// Opens the lock file without following a link or waiting on something that is not a file.
UniqueFD openRegular(const QByteArray& name, int flags)
{
    UniqueFD file(::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!file)
        return file;
    struct stat info = {};
    if (::fstat(file.get(), &info) < 0 || !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return {};
    }
    return file;
}

std::optional<pid_t> readHolder(int fd)
{
    for (int attempt = 0; attempt < pidReadAttempts; ++attempt) {
        char text[pidBytes] = {};
        const ssize_t size = ::pread(fd, text, sizeof(text) - 1, 0);
        pid_t pid = 0;
        if (size > 0) {
            const auto [end, error] = std::from_chars(text, text + size, pid);
            if (error == std::errc() && pid > 0 && end < text + size && *end == '\n')
                return pid;
        }
        std::this_thread::sleep_for(pidReadPause);
    }
    return std::nullopt;
}

} // namespace

InstanceLock::InstanceLock(QString filePath, UniqueFD file)
    : m_filePath(std::move(filePath))
    , m_file(std::move(file))
{}

std::expected<InstanceLock, InstanceLockError> InstanceLock::acquire(const QString& filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath()); // a failure shows up just below
    const QByteArray name = QFile::encodeName(filePath);
    UniqueFD file = openRegular(name, O_RDWR | O_CREAT);
    if (!file)
        return std::unexpected(InstanceLockError::failure(
            filePath,
            errno == EINVAL ? QStringLiteral("it is not a regular file") : systemReason(errno)));
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(file.get(), F_OFD_SETLK, &lock) < 0) {
        if (errno == EAGAIN || errno == EACCES)
            return std::unexpected(InstanceLockError::heldBy(filePath, readHolder(file.get())));
        return std::unexpected(InstanceLockError::failure(filePath, systemReason(errno)));
    }
    // The pid only serves the message of a second copy, which says "already running" without it;
    // the lock alone keeps that copy out, so a full disk here does not stop this one.
    const QByteArray pid = QByteArray::number(::getpid()) + '\n';
    if (::ftruncate(file.get(), 0) == 0)
        static_cast<void>(::pwrite(file.get(), pid.constData(), std::size_t(pid.size()), 0));
    return InstanceLock(filePath, std::move(file));
}

bool InstanceLock::isHeld(const QString& filePath)
{
    const UniqueFD file = openRegular(QFile::encodeName(filePath), O_RDONLY);
    if (!file)
        return false; // nobody has ever run on this folder, or nothing lockable is there
    struct flock lock = wholeFile(F_WRLCK);
    return ::fcntl(file.get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}
