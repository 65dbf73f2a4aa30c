#include "core/PosixIO.h"

#include "core/UniqueFD.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PosixIO {

QString errorText(int error)
{
    char buffer[256];
    // The GNU strerror_r: thread-safe, and it returns the text, not always in the buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO; // write(2) promises progress for a non-zero size; never spin
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    return writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

ssize_t readSome(int fd, char* buffer, std::size_t size)
{
    ssize_t count = 0;
    do
        count = ::read(fd, buffer, size);
    while (count < 0 && errno == EINTR);
    return count;
}

std::expected<QByteArray, int> readUpTo(int fd, qsizetype limit)
{
    QByteArray bytes;
    char buffer[16384];
    while (bytes.size() < limit) {
        const auto wanted = static_cast<std::size_t>(
            std::min<qsizetype>(qsizetype(sizeof buffer), limit - bytes.size()));
        const ssize_t count = readSome(fd, buffer, wanted);
        if (count < 0)
            return std::unexpected(errno);
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    return bytes;
}

std::optional<mode_t> existingMode(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_mode & 0777;
}

std::expected<void, int> writeNewFile(const QString& path, const QByteArray& bytes, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    UniqueFD file(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!file)
        return std::unexpected(errno);
    if (::fchmod(file.get(), mode) != 0 || !writeAll(file.get(), bytes) || ::fsync(file.get()) != 0
        || ::close(file.release()) != 0) {
        const int error = errno;
        ::unlink(name.constData());
        return std::unexpected(error);
    }
    return {};
}

std::expected<void, ReplaceError> replaceAtomically(const QString& path, const QByteArray& bytes,
                                                    std::optional<mode_t> mode)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QByteArray temporary = QFile::encodeName(
        folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".brevant-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const auto fail = [&](ReplaceError::Step step, int error, bool created) {
        if (created)
            ::unlink(temporary.constData());
        return std::unexpected(ReplaceError{step, error, folder});
    };

    // The creation mode is never wider than the mode asked for; fchmod then makes it exact
    // before the first byte is written.
    UniqueFD file(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                         mode.value_or(0666)));
    if (!file)
        return fail(ReplaceError::Step::temporaryFile, errno, false);
    if (mode && ::fchmod(file.get(), *mode) != 0)
        return fail(ReplaceError::Step::mode, errno, true);
    // The bytes reach the disk before the name does, so a crash cannot leave an empty file.
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0)
        return fail(ReplaceError::Step::temporaryFile, errno, true);
    // close() reports what the file system could not write after all.
    if (::close(file.release()) != 0)
        return fail(ReplaceError::Step::temporaryFile, errno, true);
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(ReplaceError::Step::rename, errno, true);
    // Makes the new name itself durable; a failure here undoes nothing that was done.
    const UniqueFD directory(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory)
        ::fsync(directory.get());
    return {};
}

} // namespace PosixIO
