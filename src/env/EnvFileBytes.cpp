#include "env/EnvFileBytes.h"

#include "core/PosixIO.h"
#include "core/UniqueFD.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace EnvFileBytes {

namespace {

QString tooLarge()
{
    return QStringLiteral("il file supera i 16 MB");
}

} // namespace

std::expected<QByteArray, QString> read(const QString& path)
{
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; fstat then refuses what the
    // descriptor really is, whatever the name was when it was looked at.
    const UniqueFD fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return std::unexpected(PosixIO::errorText(errno));
    struct stat status
    {
    };
    if (::fstat(fd.get(), &status) != 0)
        return std::unexpected(PosixIO::errorText(errno));
    if (!S_ISREG(status.st_mode))
        return std::unexpected(QStringLiteral("non è un file normale"));
    if (status.st_size > maxSize)
        return std::unexpected(tooLarge());
    // One byte past the bound tells a file that grew meanwhile.
    auto bytes = PosixIO::readUpTo(fd.get(), maxSize + 1);
    if (!bytes)
        return std::unexpected(PosixIO::errorText(bytes.error()));
    if (bytes->size() > maxSize)
        return std::unexpected(tooLarge());
    return std::move(*bytes);
}

} // namespace EnvFileBytes
