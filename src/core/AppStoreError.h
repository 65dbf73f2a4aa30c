#pragma once

#include <QString>

// Why an operation of the app registry failed; the description is shown to the user as it stands.
class AppStoreError
{
public:
    enum class Kind
    {
        folderNotAbsolute,
        folderNotFound,
        invalidEnvFile,
        appNotFound,
        readFailed,
        writeFailed,
        missingName,
        missingCommand,
        missingFolder,
        invalidReadiness,
    };

    [[nodiscard]] static AppStoreError folderNotAbsolute(const QString& folder);
    [[nodiscard]] static AppStoreError folderNotFound(const QString& folder);
    [[nodiscard]] static AppStoreError invalidEnvFile(const QString& path);
    [[nodiscard]] static AppStoreError appNotFound(const QString& id);
    [[nodiscard]] static AppStoreError readFailed(const QString& reason);
    [[nodiscard]] static AppStoreError writeFailed(const QString& reason);
    [[nodiscard]] static AppStoreError missingName();
    [[nodiscard]] static AppStoreError missingCommand();
    [[nodiscard]] static AppStoreError missingFolder();
    // The reason is AppReadiness::fault()'s sentence.
    [[nodiscard]] static AppStoreError invalidReadiness(const QString& reason);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The folder, path, identifier or underlying reason the error carries; empty for the others.
    [[nodiscard]] const QString& payload() const { return m_payload; }
    [[nodiscard]] QString description() const;

    bool operator==(const AppStoreError&) const = default;

private:
    AppStoreError(Kind kind, QString payload);

    Kind m_kind;
    QString m_payload;
};
