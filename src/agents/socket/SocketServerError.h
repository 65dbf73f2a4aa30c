#pragma once

#include <QString>
#include <utility>

// Why the local socket server could not listen.
class SocketServerError
{
public:
    enum class Kind
    {
        pathTooLong,  // the socket path does not fit a socket address
        unsafeFolder, // the socket's folder belongs to someone else or is not a folder
        systemCall,   // a system call failed; detail holds the call, the path and the reason
    };

    SocketServerError(Kind kind, QString detail)
        : m_kind(kind)
        , m_detail(std::move(detail))
    {}

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString description() const;

    // A failed call with the current errno, e.g. "bind" on a path.
    [[nodiscard]] static SocketServerError fromErrno(const char* call, const QString& path,
                                                     int error);

private:
    Kind m_kind;
    QString m_detail;
};
