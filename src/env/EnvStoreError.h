#pragma once

#include <QString>

// Why a .env file could not be read or saved. The description is shown to the user as it stands.
class EnvStoreError
{
public:
    enum class Kind
    {
        readFailed,
        writeFailed,
        conflict
    };

    [[nodiscard]] static EnvStoreError readFailed(const QString& reason);
    [[nodiscard]] static EnvStoreError writeFailed(const QString& reason);
    [[nodiscard]] static EnvStoreError conflict();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& reason() const { return m_reason; }
    [[nodiscard]] QString description() const;

    bool operator==(const EnvStoreError&) const = default;

private:
    EnvStoreError(Kind kind, QString reason);

    Kind m_kind;
    QString m_reason;
};
