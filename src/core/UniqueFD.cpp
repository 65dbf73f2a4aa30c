#include "core/UniqueFD.h"

#include <unistd.h>

void UniqueFD::reset(int fd) noexcept
{
    if (m_fd >= 0)
        ::close(m_fd); // Linux releases the descriptor even when close reports EINTR: never retry
    m_fd = fd;
}
