#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <expected>
#include <optional>

// Why Claude Desktop's configuration could not be changed. The description is shown as it is.
class ClaudeDesktopConfigError
{
public:
    enum class Kind
    {
        notJSONObject,
        // The file is not JSON; the description is the parser's.
        invalidJSON,
        // Reading or writing a file failed; the description is the system's.
        file,
    };

    ClaudeDesktopConfigError(Kind kind, QString detail = {})
        : m_kind(kind)
        , m_detail(std::move(detail))
    {}

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString description() const;

private:
    Kind m_kind;
    QString m_detail;
};

// Writes the "orvane-deploy" entry into Claude Desktop's own configuration file, keeping every
// other setting and a copy of the previous file.
namespace ClaudeDesktopConfig {

[[nodiscard]] QString configPath();

// The file's new bytes: `existing` (none or empty: an empty object) with mcpServers.orvane-deploy
// set to {"command": relayPath}, pretty-printed with sorted keys.
[[nodiscard]] std::expected<QByteArray, ClaudeDesktopConfigError>
merge(const std::optional<QByteArray>& existing, const QString& relayPath);

// Merges into the file at `path`. When the file existed, its old bytes are first copied to
// "<name>.backup-yyyyMMdd-HHmmss" beside it (local time of `now`) and that path is returned.
// Nothing is written when the merge fails; the file is untouched when the backup fails. Only a
// regular file of at most 4 MiB is read; anything else is refused and left as it is.
[[nodiscard]] std::expected<std::optional<QString>, ClaudeDesktopConfigError>
install(const QString& path, const QString& relayPath, const QDateTime& now);

[[nodiscard]] QString backupPath(const QString& path, const QDateTime& now);

} // namespace ClaudeDesktopConfig
