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

// The ports asked for, sorted, so that each socket is looked up in it.
using PortSet = std::vector<quint16>;

PortSet portSet(const QList<quint16>& ports)
{
    PortSet set(ports.cbegin(), ports.cend());
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set;
}

bool isWanted(const PortSet& ports, quint16 port)
{
    return std::binary_search(ports.begin(), ports.end(), port);
}

// One dump request for one address family; false when the kernel could not answer it.
bool collectFamily(int fd, quint8 family, const PortSet& ports,
                   std::vector<ListeningSockets::Socket>& found)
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
    // The kernel filters a single port itself; for several it lists every listening socket (a
    // short list) and they are picked here.
    request.body.id.idiag_sport = ports.size() == 1 ? htons(ports.front()) : 0;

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
                // The port is checked here too, which keeps the answer right on a kernel that
                // does not filter.
                const quint16 local = ntohs(message.id.idiag_sport);
                if (message.idiag_family == family && message.idiag_state == TCP_LISTEN
                    && isWanted(ports, local) && message.idiag_inode != 0)
                    found.push_back({message.idiag_inode, local});
            }
            offset += alignNetlink(header.nlmsg_len);
        }
    }
}

void collectTable(const QString& path, const PortSet& ports,
                  std::vector<ListeningSockets::Socket>& found)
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
        if (colon > 0 && portOk && inodeOk && localPort <= 0xffff
            && isWanted(ports, static_cast<quint16>(localPort)) && inode != 0)
            found.push_back({static_cast<ino_t>(inode), static_cast<quint16>(localPort)});
    }
}

void sortUnique(std::vector<ListeningSockets::Socket>& found)
{
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.inode < b.inode; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

std::optional<std::vector<ListeningSockets::Socket>> fromNetlink(const PortSet& ports)
{
    std::vector<ListeningSockets::Socket> found;
    if (ports.empty())
        return found;
    const NetlinkSocket socket;
    if (socket.fd() < 0)
        return std::nullopt;
    for (const quint8 family : {quint8{AF_INET}, quint8{AF_INET6}}) {
        if (!collectFamily(socket.fd(), family, ports, found))
            return std::nullopt;
    }
    sortUnique(found);
    return found;
}

std::vector<ListeningSockets::Socket> fromProcNet(const PortSet& ports)
{
    std::vector<ListeningSockets::Socket> found;
    if (ports.empty())
        return found;
    collectTable(QStringLiteral("/proc/net/tcp"), ports, found);
    collectTable(QStringLiteral("/proc/net/tcp6"), ports, found);
    sortUnique(found);
    return found;
}

std::vector<ino_t> inodesOf(const std::vector<ListeningSockets::Socket>& found)
{
    std::vector<ino_t> inodes;
    inodes.reserve(found.size());
    for (const ListeningSockets::Socket& socket : found)
        inodes.push_back(socket.inode);
    return inodes;
}

} // namespace

namespace ListeningSockets {

std::optional<std::vector<ino_t>> inodesFromNetlink(quint16 port)
{
    const std::optional<std::vector<Socket>> found = fromNetlink({port});
    if (!found)
        return std::nullopt;
    return inodesOf(*found);
}

std::vector<ino_t> inodesFromProcNet(quint16 port)
{
    return inodesOf(fromProcNet({port}));
}

std::vector<ino_t> inodes(quint16 port)
{
    return inodesOf(sockets({port}));
}

std::vector<Socket> sockets(const QList<quint16>& ports)
{
    const PortSet set = portSet(ports);
    if (auto found = fromNetlink(set))
        return std::move(*found);
    return fromProcNet(set);
}

} // namespace ListeningSockets
