#include "core/InstanceLockError.h"

#include <QFileInfo>

#include <utility>

InstanceLockError::InstanceLockError(Kind kind, QString filePath, std::optional<pid_t> holder,
                                     QString reason)
    : m_kind(kind)
    , m_filePath(std::move(filePath))
    , m_holder(holder)
    , m_reason(std::move(reason))
{}

InstanceLockError InstanceLockError::heldBy(QString filePath, std::optional<pid_t> holder)
{
    return {Kind::heldByOther, std::move(filePath), holder, {}};
}

InstanceLockError InstanceLockError::failure(QString filePath, QString reason)
{
    return {Kind::failed, std::move(filePath), std::nullopt, std::move(reason)};
}

QString InstanceLockError::description() const
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    switch (m_kind) {
    case Kind::heldByOther:
        if (m_holder)
            return QStringLiteral(
                       "Orvane Deploy is already running on the data folder %1 (pid %2).")
                .arg(folder)
                .arg(*m_holder);
        return QStringLiteral("Orvane Deploy is already running on the data folder %1.")
            .arg(folder);
    case Kind::failed:
        return QStringLiteral("Cannot lock %1 to run only one copy on its folder: %2.")
            .arg(m_filePath, m_reason);
    }
    return m_reason;
}
