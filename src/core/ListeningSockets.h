#pragma once

#include <QtGlobal>

#include <sys/types.h>

#include <QList>

#include <optional>
#include <vector>

// The kernel's TCP sockets in the LISTEN state on one local port, IPv4 and IPv6, whatever the
// local address, identified by their socket inode (the number in a descriptor's "socket:[N]").
namespace ListeningSockets {

// One listening socket and its local port.
struct Socket
{
    ino_t inode = 0;
    quint16 port = 0;
    bool operator==(const Socket&) const = default;
};

// The listening sockets on any of the ports, from one question to the kernel (or one read of the
// /proc tables) whatever the number of ports. Sorted by inode, without duplicates.
[[nodiscard]] std::vector<Socket> sockets(const QList<quint16>& ports);

// Asks the kernel through sock_diag netlink, which filters by port itself. None when netlink is
// not available here.
[[nodiscard]] std::optional<std::vector<ino_t>> inodesFromNetlink(quint16 port);

// Reads /proc/net/tcp and /proc/net/tcp6; a missing table counts as empty.
[[nodiscard]] std::vector<ino_t> inodesFromProcNet(quint16 port);

// Netlink when it works, the /proc tables otherwise. Sorted, without duplicates.
[[nodiscard]] std::vector<ino_t> inodes(quint16 port);

} // namespace ListeningSockets
