#include "core/PathResolution.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace PathResolution {

namespace {

// The kernel's own bound on the links followed while resolving one path.
constexpr int maxLinks = 40;

std::optional<QString> realPath(const QString& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(QFile::encodeName(path).constData(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    return QFile::decodeName(real.get());
}

// The target of a symbolic link, absolute; none when the path is not a link.
std::optional<QString> linkTarget(const QString& path)
{
    char target[PATH_MAX];
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
    if (length < 0)
        return std::nullopt;
    const QString text = QFile::decodeName(QByteArray(target, length));
    return QDir::isAbsolutePath(text) ? text : QFileInfo(path).dir().filePath(text);
}

} // namespace

std::optional<QString> resolved(const QString& path)
{
    QString existing = QDir::isAbsolutePath(path) ? path : QDir::current().filePath(path);
    // The components below the deepest one that resolves, nearest first.
    QStringList missing;
    for (int links = 0;;) {
        if (const std::optional<QString> real = realPath(existing)) {
            QString result = *real;
            for (const QString& component : std::as_const(missing))
                result = QDir(result).filePath(component);
            return result;
        }
        if (errno != ENOENT)
            return std::nullopt;
        struct stat status
        {
        };
        if (::lstat(QFile::encodeName(existing).constData(), &status) == 0) {
            // A dangling link: what it names is where a write would go.
            const std::optional<QString> target = linkTarget(existing);
            if (!target || ++links > maxLinks)
                return std::nullopt;
            existing = *target;
            continue;
        }
        const QFileInfo info(existing);
        const QString name = info.fileName();
        // Past a missing component, ".." cannot be told apart from a link's parent.
        if (name == QStringLiteral("..") || existing == QStringLiteral("/"))
            return std::nullopt;
        if (!name.isEmpty() && name != QStringLiteral("."))
            missing.prepend(name);
        existing = info.path();
    }
}

bool isInside(const QString& folder, const QString& path)
{
    // A folder that does not exist (yet) holds what would be created in it.
    const std::optional<QString> base = resolved(folder);
    const std::optional<QString> target = resolved(path);
    if (!base || !target)
        return false;
    const QString prefix = *base == QStringLiteral("/") ? *base : *base + QLatin1Char('/');
    return target->startsWith(prefix) && target->size() > prefix.size();
}

} // namespace PathResolution
