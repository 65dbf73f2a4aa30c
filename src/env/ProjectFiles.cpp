/*
 * Reads files from a project folder defensively and shapes their text. readRegularFile opens the
 * path without blocking, keeps only regular files and reads up to a bound, and readText decodes
 * that as UTF-8. The remaining helpers split lines, trim blanks and quote words for a shell.
 */
#include "env/ProjectFiles.h"

#include "core/PosixIO.h"
#include "core/UniqueFD.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace ProjectFiles {

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    // O_NONBLOCK keeps open() from waiting for a writer when the name is a FIFO; fstat then
    // refuses everything that is not a regular file.
    const UniqueFD fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return std::nullopt;
    struct stat status
    {
    };
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // A negative maxBytes means no bound of its own: the limit becomes the largest qsizetype.
    const qint64 limit = maxBytes < 0 ? std::numeric_limits<qsizetype>::max() : maxBytes;
    auto bytes = PosixIO::readUpTo(fd.get(), limit);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

std::optional<QString> readText(const QString& path)
{
    const std::optional<QByteArray> bytes = readRegularFile(path, textReadLimit);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

static bool isLineBreak(char16_t c)
{
    // U+000A through U+000D covers LF, VT, FF and CR. A CR LF pair leaves an empty slice between
    // them, which the i > start test drops.
    return (c >= u'\n' && c <= u'\r') || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    // i runs one past the end so that a last line without a trailing break is still appended.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i].unicode()))
            continue;
        if (i > start)
            lines.append(text.sliced(start, i - start).toString());
        start = i + 1;
    }
    return lines;
}

QString trimSpacesAndTabs(QStringView text)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QString shellWord(const QString& text)
{
    const auto isLiteral = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
               || QStringView(u"_@%+=:,./-").contains(c);
    };
    // An empty text fails this test and is quoted, so the shell still sees one word: ''.
    if (!text.isEmpty() && std::all_of(text.begin(), text.end(), isLiteral))
        return text;
    QString quoted = text;
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace ProjectFiles
