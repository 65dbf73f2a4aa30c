#include "env/EnvStoreError.h"

#include <utility>

EnvStoreError::EnvStoreError(Kind kind, QString reason)
    : m_kind(kind)
    , m_reason(std::move(reason))
{}

EnvStoreError EnvStoreError::readFailed(const QString& reason)
{
    return EnvStoreError(Kind::readFailed, reason);
}

EnvStoreError EnvStoreError::writeFailed(const QString& reason)
{
    return EnvStoreError(Kind::writeFailed, reason);
}

EnvStoreError EnvStoreError::conflict()
{
    return EnvStoreError(Kind::conflict, {});
}

QString EnvStoreError::description() const
{
    switch (m_kind) {
    case Kind::readFailed:
        return QStringLiteral("Impossibile leggere il file: ") + m_reason;
    case Kind::writeFailed:
        return QStringLiteral("Impossibile salvare il file: ") + m_reason;
    case Kind::conflict:
        return QStringLiteral("Il file è stato modificato da un altro programma dopo l'apertura.");
    }
    return {};
}
