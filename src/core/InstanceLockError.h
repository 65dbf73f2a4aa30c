#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// Why this process cannot be the program's one copy for its data folder.
class InstanceLockError
{
public:
    enum class Kind
    {
        heldByOther, // another process holds the lock: a copy of the program runs on this folder
        failed,      // the lock file could not be made, opened or locked
    };

    [[nodiscard]] static InstanceLockError heldBy(QString filePath, std::optional<pid_t> holder);
    [[nodiscard]] static InstanceLockError failure(QString filePath, QString reason);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The running copy's pid, when it could be read.
    [[nodiscard]] std::optional<pid_t> holder() const { return m_holder; }
    [[nodiscard]] QString description() const;

private:
    InstanceLockError(Kind kind, QString filePath, std::optional<pid_t> holder, QString reason);

    Kind m_kind;
    QString m_filePath;
    std::optional<pid_t> m_holder;
    QString m_reason;
};
