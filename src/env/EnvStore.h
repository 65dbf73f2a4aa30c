#pragma once

#include "env/EnvDocument.h"
#include "env/EnvLoadError.h"
#include "env/EnvStoreError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// Reads and writes one .env file without ever overwriting a change made by another program
// unless told to: every load returns a hash of the bytes read, and a write first compares it
// with the bytes on disk. A file is backed up before it is replaced, and it is replaced in one
// step by renaming a complete temporary file over it, so that it is always either the old or
// the new version. Holds no state between calls.
class EnvStore
{
public:
    struct Loaded
    {
        EnvDocument document;
        // None when the file does not exist.
        std::optional<QString> hash;
    };
    struct Written
    {
        EnvDocument document;
        QString hash;
    };

    EnvStore(QString filePath, QString backupDirectory);

    [[nodiscard]] const QString& filePath() const { return m_filePath; }
    [[nodiscard]] const QString& backupDirectory() const { return m_backupDirectory; }

    // A missing file gives the empty document and no hash.
    [[nodiscard]] std::expected<Loaded, EnvLoadError> load() const;

    // Writes the document. Unless forced, fails with conflict when the file on disk is not the
    // one the expected hash was taken from (none meaning "the file did not exist").
    [[nodiscard]] std::expected<Written, EnvStoreError>
    write(const EnvDocument& document, const std::optional<QString>& expectedHash,
          bool force) const;

    // This file's backup copies, oldest first.
    [[nodiscard]] QStringList backups() const;

    // Copies the bytes into a new backup file named after the time and keeps the ten newest
    // copies of this file; returns the new copy's path.
    [[nodiscard]] std::expected<QString, EnvStoreError> makeBackup(const QByteArray& bytes,
                                                                   const QDateTime& time) const;

    // Replaces the file (the file a symbolic link points to) with the bytes, keeping its
    // permission bits (0600 for a new file).
    [[nodiscard]] std::expected<void, EnvStoreError>
    replaceAtomically(const QByteArray& bytes) const;

    // SHA-256 of the bytes as 64 lower-case hexadecimal digits.
    [[nodiscard]] static QString contentHash(const QByteArray& bytes);

    // "<file name>.yyyyMMdd-HHmmss-SSS" in local time, before any "1" is added to make it unique.
    [[nodiscard]] static QString backupName(const QString& fileName, const QDateTime& time);

private:
    QString m_filePath;
    QString m_backupDirectory;
};
