#include "agents/http/RuntimeSecretFile.h"

#include "core/PosixIO.h"
#include "core/UniqueFD.h"

#include <QFileInfo>
#include <cerrno>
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

} // namespace

namespace RuntimeSecretFile {

bool write(const QString& path, const QByteArray& secret)
{
    if (!isPrivateFolder(QFile::encodeName(QFileInfo(path).absolutePath())))
        return false;
    // The file is 0600 from its first byte, so the secret is never readable by others.
    return PosixIO::replaceAtomically(path, secret, 0600).has_value();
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
