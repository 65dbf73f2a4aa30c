#include "agents/http/RuntimeSecretFile.h"

#include "core/UniqueFD.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Secrets are a few dozen bytes; anything larger is not ours.
constexpr qsizetype maximumSize = 4096;

bool isPrivateFolder(const QByteArray& folder)
{
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod(folder.constData(), 0700) == 0;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

namespace RuntimeSecretFile {

bool write(const QString& path, const QByteArray& secret)
{
    const QByteArray target = QFile::encodeName(path);
    if (!isPrivateFolder(QFile::encodeName(QFileInfo(path).absolutePath())))
        return false;
    // mkostemp creates the file 0600, so the secret is never readable by others, not even for
    // the moment between creation and a chmod.
    QByteArray temporary = target + ".XXXXXX";
    const UniqueFD fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    if (!writeAll(fd.get(), secret) || ::fsync(fd.get()) != 0
        || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

std::optional<QByteArray> read(const QString& path)
{
    const UniqueFD fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0 || info.st_size > maximumSize)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::read(fd.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

void remove(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace RuntimeSecretFile
