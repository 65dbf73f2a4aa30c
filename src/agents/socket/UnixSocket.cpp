#include "agents/socket/UnixSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace UnixSocket {

bool fits(const QByteArray& path)
{
    return !path.isEmpty() && path.size() <= maxPathBytes && !path.contains('\0');
}

sockaddr_un address(const QByteArray& path)
{
    sockaddr_un result{};
    result.sun_family = AF_UNIX;
    std::memcpy(result.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return result;
}

std::expected<UniqueFD, int> connectTo(const QByteArray& path, Blocking blocking)
{
    if (!fits(path))
        return std::unexpected(ENAMETOOLONG);
    const int flags = SOCK_STREAM | SOCK_CLOEXEC | (blocking == Blocking::no ? SOCK_NONBLOCK : 0);
    UniqueFD socket(::socket(AF_UNIX, flags, 0));
    if (!socket)
        return std::unexpected(errno);
    const sockaddr_un target = address(path);
    int result = 0;
    do {
        result =
            ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    } while (result < 0 && errno == EINTR);
    // A connect retried after an interruption may find the first attempt already done.
    if (result < 0 && errno != EISCONN)
        return std::unexpected(errno);
    return socket;
}

} // namespace UnixSocket
