/*
 * Merges a server entry into Claude Desktop's JSON configuration. `merge` parses the old bytes
 * into an object, sets mcpServers."orvane-deploy" and formats the result with sorted keys.
 * `install` reads the file if it exists, merges, writes a backup with the original's permissions,
 * creates the folder and then replaces the file atomically. Each failure returns an error with a
 * kind and, for parser or file failures, the underlying text.
 */
#include "agents/ClaudeDesktopConfig.h"

#include "core/JSONFile.h"
#include "core/Paths.h"
#include "core/PosixIO.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Qt's parser only takes objects and arrays at the top; a lone string or number is still JSON,
// and must be told apart from text that is not JSON at all.
bool isJSONScalar(const QByteArray& bytes)
{
    QJsonParseError error{};
    // Wrapping turns a scalar such as "abc" into ["abc"], which parses to one element. Plain text
    // like foo becomes [foo] and fails to parse, and 1,2 becomes [1,2] with two elements, so
    // neither counts as a scalar.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]", &error);
    return error.error == QJsonParseError::NoError && wrapped.array().size() == 1;
}

// The file may hold other servers' secrets: the copy is no more readable than the original.
std::expected<void, ClaudeDesktopConfigError> writeBackup(const QString& path,
                                                          const QByteArray& bytes, mode_t mode)
{
    // The backup goes through the same atomic replace as the main file, created with the
    // original's mode.
    if (const auto written = PosixIO::replaceAtomically(path, bytes, mode); !written)
        return std::unexpected(ClaudeDesktopConfigError(ClaudeDesktopConfigError::Kind::file,
                                                        PosixIO::errorText(written.error().error)));
    return {};
}

} // namespace

QString ClaudeDesktopConfigError::description() const
{
    // Only this kind has a fixed message; every other kind shows the parser's or the system's
    // text.
    if (m_kind == Kind::notJSONObject)
        return QStringLiteral("Il file di configurazione di Claude Desktop non è un oggetto JSON "
                              "valido: modificalo a mano.");
    return m_detail;
}

namespace ClaudeDesktopConfig {

QString configPath()
{
    return Paths::claudeDesktopConfig();
}

std::expected<QByteArray, ClaudeDesktopConfigError> merge(const std::optional<QByteArray>& existing,
                                                          const QString& relayPath)
{
    QJsonObject root;
    // A missing or empty file starts from an empty object instead of being a parse error.
    if (existing && !existing->isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*existing, &error);
        if (error.error != QJsonParseError::NoError) {
            // A lone scalar is valid JSON but not an object, so it is reported as notJSONObject
            // rather than invalidJSON.
            if (isJSONScalar(*existing))
                return std::unexpected(
                    ClaudeDesktopConfigError(ClaudeDesktopConfigError::Kind::notJSONObject));
            return std::unexpected(ClaudeDesktopConfigError(
                ClaudeDesktopConfigError::Kind::invalidJSON, error.errorString()));
        }
        if (!document.isObject())
            return std::unexpected(
                ClaudeDesktopConfigError(ClaudeDesktopConfigError::Kind::notJSONObject));
        root = document.object();
    }
    // toObject yields an empty object when mcpServers is absent or not an object, so such a value
    // is replaced.
    QJsonObject servers = root.value(QStringLiteral("mcpServers")).toObject();
    // This replaces only an earlier orvane-deploy entry; other servers are kept as they are.
    servers.insert(QStringLiteral("orvane-deploy"),
                   QJsonObject{{QStringLiteral("command"), relayPath}});
    root.insert(QStringLiteral("mcpServers"), servers);
    return JSONFile::formatSorted(root);
}

QString backupPath(const QString& path, const QDateTime& now)
{
    return path + QStringLiteral(".backup-")
           + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

std::expected<std::optional<QString>, ClaudeDesktopConfigError>
install(const QString& path, const QString& relayPath, const QDateTime& now)
{
    const QFileInfo info(path);
    std::optional<QByteArray> existing;
    if (info.exists()) {
        auto bytes = JSONFile::readAll(path);
        if (!bytes)
            return std::unexpected(
                ClaudeDesktopConfigError(ClaudeDesktopConfigError::Kind::file, bytes.error()));
        existing = std::move(*bytes);
    }
    // The merge runs before any write, so unparsable content leaves both the file and the folder
    // untouched.
    const auto merged = merge(existing, relayPath);
    if (!merged)
        return std::unexpected(merged.error());

    std::optional<QString> backup;
    if (existing) {
        backup = backupPath(path, now);
        // When the original's mode cannot be read, 0600 keeps the copy readable only by its owner.
        const mode_t mode = PosixIO::existingMode(path).value_or(0600);
        if (auto written = writeBackup(*backup, *existing, mode); !written)
            return std::unexpected(written.error());
    }
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return std::unexpected(
            ClaudeDesktopConfigError(ClaudeDesktopConfigError::Kind::file,
                                     QStringLiteral("cannot create the folder %1").arg(folder)));
    if (auto written = JSONFile::writeAtomically(path, *merged); !written)
        return std::unexpected(
            ClaudeDesktopConfigError(ClaudeDesktopConfigError::Kind::file, written.error()));
    // Empty when there was no earlier file to back up.
    return backup;
}

} // namespace ClaudeDesktopConfig
