#include "env/EnvStore.h"

#include "core/JSONFile.h"
#include "core/PosixIO.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr int maximumBackups = 10;

QString systemError(int error)
{
    return PosixIO::errorText(error);
}

bool fileExists(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// Creates the folder and its missing parents, new ones private to the user (0700).
std::expected<void, QString> makePrivateFolders(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QString prefix;
    for (const QString& part : parts) {
        prefix += u'/' + part;
        const QByteArray encoded = QFile::encodeName(prefix);
        if (::mkdir(encoded.constData(), 0700) == 0) {
            // The creation mode passes through the umask; the folder must end up 0700 whatever it
            // is.
            if (::chmod(encoded.constData(), 0700) != 0)
                return std::unexpected(systemError(errno));
            continue;
        }
        const int error = errno;
        if (error != EEXIST)
            return std::unexpected(systemError(error));
        struct stat info
        {
        };
        if (::stat(encoded.constData(), &info) != 0)
            return std::unexpected(systemError(errno));
        if (!S_ISDIR(info.st_mode))
            return std::unexpected(systemError(ENOTDIR));
    }
    return {};
}

bool isBackupOf(const QString& name, const QString& fileName)
{
    static const QRegularExpression stamp(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{8}-[0-9]{6}-[0-9]{3}1*")));
    const qsizetype prefix = fileName.size() + 1;
    return name.size() > prefix && name.startsWith(fileName) && name[fileName.size()] == u'.'
           && stamp.match(name.sliced(prefix)).hasMatch();
}

} // namespace

EnvStore::EnvStore(QString filePath, QString backupDirectory)
    : m_filePath(std::move(filePath))
    , m_backupDirectory(std::move(backupDirectory))
{}

QString EnvStore::contentHash(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString EnvStore::backupName(const QString& fileName, const QDateTime& time)
{
    return fileName + u'.'
           + QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

std::expected<EnvStore::Loaded, EnvLoadError> EnvStore::load() const
{
    if (!fileExists(m_filePath))
        return Loaded{EnvDocument::empty(), std::nullopt};
    const auto bytes = JSONFile::readAll(m_filePath);
    if (!bytes)
        return std::unexpected(EnvStoreError::readFailed(bytes.error()));
    auto document = EnvDocument::parseData(*bytes);
    if (!document)
        return std::unexpected(document.error());
    return Loaded{std::move(*document), contentHash(*bytes)};
}

std::expected<EnvStore::Written, EnvStoreError>
EnvStore::write(const EnvDocument& document, const std::optional<QString>& expectedHash,
                bool force) const
{
    const QByteArray bytes = document.renderData();
    if (fileExists(m_filePath)) {
        const auto current = JSONFile::readAll(m_filePath);
        if (!current)
            return std::unexpected(EnvStoreError::readFailed(current.error()));
        if (!force && (!expectedHash || *expectedHash != contentHash(*current)))
            return std::unexpected(EnvStoreError::conflict());
        if (auto backup = makeBackup(*current, QDateTime::currentDateTime()); !backup)
            return std::unexpected(backup.error());
    } else if (!force && expectedHash) {
        return std::unexpected(EnvStoreError::conflict());
    }
    if (auto replaced = replaceAtomically(bytes); !replaced)
        return std::unexpected(replaced.error());
    return Written{document, contentHash(bytes)};
}

QStringList EnvStore::backups() const
{
    const QString fileName = QFileInfo(m_filePath).fileName();
    const QDir folder(m_backupDirectory);
    QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeIf([&](const QString& name) { return !isBackupOf(name, fileName); });
    std::sort(names.begin(), names.end());
    for (QString& name : names)
        name = folder.filePath(name);
    return names;
}

std::expected<QString, EnvStoreError> EnvStore::makeBackup(const QByteArray& bytes,
                                                           const QDateTime& time) const
{
    if (auto made = makePrivateFolders(m_backupDirectory); !made)
        return std::unexpected(EnvStoreError::writeFailed(made.error()));
    const auto cannotCreate = [&] {
        return EnvStoreError::writeFailed(
            QStringLiteral("impossibile creare la copia di sicurezza in ") + m_backupDirectory);
    };

    // The exclusive creation makes the probe and the creation one step: a name taken in between
    // is skipped too.
    QString path =
        QDir(m_backupDirectory).filePath(backupName(QFileInfo(m_filePath).fileName(), time));
    std::expected<void, int> written;
    while (!(written = PosixIO::writeNewFile(path, bytes, 0600)) && written.error() == EEXIST)
        path += u'1';
    if (!written)
        return std::unexpected(cannotCreate());

    const QStringList all = backups();
    for (qsizetype i = 0; i + maximumBackups < all.size(); ++i)
        QFile::remove(all[i]); // a copy that cannot be removed only costs space
    return path;
}

std::expected<void, EnvStoreError> EnvStore::replaceAtomically(const QByteArray& bytes) const
{
    QString target = m_filePath;
    mode_t mode = 0600;
    if (const std::optional<mode_t> existing = PosixIO::existingMode(m_filePath)) {
        // Replace what a symbolic link points to, so that the link itself survives.
        const QString resolved = QFileInfo(m_filePath).canonicalFilePath();
        if (!resolved.isEmpty())
            target = resolved;
        mode = *existing;
    }
    const auto replaced = PosixIO::replaceAtomically(target, bytes, mode);
    if (replaced)
        return {};
    const PosixIO::ReplaceError& error = replaced.error();
    if (error.step == PosixIO::ReplaceError::Step::temporaryFile)
        return std::unexpected(EnvStoreError::writeFailed(
            QStringLiteral("impossibile creare un file temporaneo in ") + error.folder));
    return std::unexpected(EnvStoreError::writeFailed(systemError(error.error)));
}
