#include "core/ListeningSockets.h"

#include <QFile>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Closes the netlink socket on every way out of the request.
class NetlinkSocket
{
public:
    NetlinkSocket()
        : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
    {}
    ~NetlinkSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd;
};

constexpr size_t alignNetlink(size_t length)
{
    return (length + NLMSG_ALIGNTO - 1) & ~size_t{NLMSG_ALIGNTO - 1};
}

// One dump request for one address family; false when the kernel could not answer it.
bool collectFamily(int fd, quint8 family, quint16 port, std::vector<ino_t>& inodes)
{
    struct Request
    {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = family;
    request.body.sdiag_family = family;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = 1U << TCP_LISTEN;
    request.body.id.idiag_sport = htons(port);

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel)
        != static_cast<ssize_t>(sizeof request))
        return false;

    const size_t headerLength = alignNetlink(sizeof(nlmsghdr));
    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return false;
        const auto length = static_cast<size_t>(received);
        size_t offset = 0;
        while (offset + sizeof(nlmsghdr) <= length) {
            nlmsghdr header;
            std::memcpy(&header, buffer + offset, sizeof header);
            if (header.nlmsg_len < sizeof header || offset + header.nlmsg_len > length)
                return false;
            if (header.nlmsg_type == NLMSG_DONE)
                return true;
            if (header.nlmsg_type == NLMSG_ERROR)
                return false;
            if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY
                && header.nlmsg_len >= headerLength + sizeof(inet_diag_msg)) {
                inet_diag_msg message;
                std::memcpy(&message, buffer + offset + headerLength, sizeof message);
                // The kernel filters by port already; the check keeps the answer right on one
                // that does not.
                if (message.idiag_family == family && message.idiag_state == TCP_LISTEN
                    && message.id.idiag_sport == htons(port) && message.idiag_inode != 0)
                    inodes.push_back(message.idiag_inode);
            }
            offset += alignNetlink(header.nlmsg_len);
        }
    }
}

void collectTable(const QString& path, quint16 port, std::vector<ino_t>& inodes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray contents = file.readAll();
    bool header = true;
    for (const QByteArray& line : contents.split('\n')) {
        if (std::exchange(header, false))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        if (fields.size() < 10 || fields.at(3) != "0A")
            continue;
        const QByteArray& local = fields.at(1);
        const qsizetype colon = local.lastIndexOf(':');
        bool portOk = false;
        bool inodeOk = false;
        const uint localPort = local.mid(colon + 1).toUInt(&portOk, 16);
        const qulonglong inode = fields.at(9).toULongLong(&inodeOk);
        if (colon > 0 && portOk && inodeOk && localPort == port && inode != 0)
            inodes.push_back(static_cast<ino_t>(inode));
    }
}

void sortUnique(std::vector<ino_t>& inodes)
{
    std::sort(inodes.begin(), inodes.end());
    inodes.erase(std::unique(inodes.begin(), inodes.end()), inodes.end());
}

} // namespace

namespace ListeningSockets {

std::optional<std::vector<ino_t>> inodesFromNetlink(quint16 port)
{
    const NetlinkSocket socket;
    if (socket.fd() < 0)
        return std::nullopt;
    std::vector<ino_t> inodes;
    for (const quint8 family : {quint8{AF_INET}, quint8{AF_INET6}}) {
        if (!collectFamily(socket.fd(), family, port, inodes))
            return std::nullopt;
    }
    sortUnique(inodes);
    return inodes;
}

std::vector<ino_t> inodesFromProcNet(quint16 port)
{
    std::vector<ino_t> inodes;
    collectTable(QStringLiteral("/proc/net/tcp"), port, inodes);
    collectTable(QStringLiteral("/proc/net/tcp6"), port, inodes);
    sortUnique(inodes);
    return inodes;
}

std::vector<ino_t> inodes(quint16 port)
{
    if (auto fromNetlink = inodesFromNetlink(port))
        return std::move(*fromNetlink);
    return inodesFromProcNet(port);
}

} // namespace ListeningSockets
