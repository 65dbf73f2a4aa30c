#pragma once

#include "core/UniqueFD.h"

#include <QByteArray>
#include <expected>
#include <sys/un.h>

// Small helpers shared by the socket server and the relay.
namespace UnixSocket {

// The longest path a socket address holds with its terminating zero. A longer path is refused
// rather than cut short: a shortened name would be another file.
inline constexpr qsizetype maxPathBytes = sizeof(sockaddr_un::sun_path) - 1;

[[nodiscard]] bool fits(const QByteArray& path);
// The address of path, which must fit.
[[nodiscard]] sockaddr_un address(const QByteArray& path);

enum class Blocking
{
    yes,
    no
};

// A new close-on-exec stream socket connected to path, or the errno of the failure. Without
// blocking, a listener whose queue is full answers EAGAIN instead of holding the caller.
[[nodiscard]] std::expected<UniqueFD, int> connectTo(const QByteArray& path, Blocking blocking);

} // namespace UnixSocket
