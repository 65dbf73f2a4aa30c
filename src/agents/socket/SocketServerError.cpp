#include "agents/socket/SocketServerError.h"

#include <cstring>

QString SocketServerError::description() const
{
    switch (m_kind) {
    case Kind::pathTooLong:
        return QStringLiteral("The socket path is too long for a socket address: %1.")
            .arg(m_detail);
    case Kind::unsafeFolder:
        return QStringLiteral("The socket folder is not a private folder of this user: %1.")
            .arg(m_detail);
    case Kind::systemCall:
        return QStringLiteral("The socket server could not start: %1.").arg(m_detail);
    }
    return m_detail;
}

SocketServerError SocketServerError::fromErrno(const char* call, const QString& path, int error)
{
    return {Kind::systemCall,
            QStringLiteral("%1 %2: %3")
                .arg(QLatin1String(call), path, QString::fromLocal8Bit(std::strerror(error)))};
}
