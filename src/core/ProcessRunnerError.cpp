#include "core/ProcessRunnerError.h"

#include <cstring>

QString ProcessRunnerError::description() const
{
    char buffer[256];
    const QString reason = QString::fromLocal8Bit(strerror_r(m_errorNumber, buffer, sizeof buffer));
    switch (m_kind) {
    case Kind::pipeFailed:
        return QStringLiteral("Impossibile creare i canali di output: ") + reason;
    case Kind::spawnFailed:
        return QStringLiteral("Impossibile avviare il processo: ") + reason;
    }
    return {};
}
