#include "agents/socket/MCPSocketServer.h"

#include "agents/socket/UnixSocket.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int backlog = 16;

// Makes sure the socket's folder exists, is a real folder of this user and is open to nobody
// else; a folder of ours that others can enter is closed up rather than refused.
std::expected<void, SocketServerError> preparePrivateFolder(const QString& folder)
{
    QDir().mkpath(QFileInfo(folder).absolutePath()); // a failure shows up just below
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) < 0 && errno != EEXIST)
        return std::unexpected(SocketServerError::fromErrno("mkdir", folder, errno));
    // Opened without following a link, so the checks and the mode change apply to what is there.
    const UniqueFD handle(
        ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!handle) {
        if (errno == ELOOP || errno == ENOTDIR)
            return std::unexpected(
                SocketServerError(SocketServerError::Kind::unsafeFolder, folder));
        return std::unexpected(SocketServerError::fromErrno("open", folder, errno));
    }
    struct stat info = {};
    if (::fstat(handle.get(), &info) < 0)
        return std::unexpected(SocketServerError::fromErrno("stat", folder, errno));
    if (info.st_uid != ::geteuid())
        return std::unexpected(SocketServerError(SocketServerError::Kind::unsafeFolder, folder));
    if ((info.st_mode & 07077) != 0 && ::fchmod(handle.get(), 0700) < 0)
        return std::unexpected(SocketServerError::fromErrno("chmod", folder, errno));
    return {};
}

} // namespace

MCPSocketServer::MCPSocketServer(SessionFactory makeSession, QObject* parent)
    : QObject(parent)
    , m_makeSession(std::move(makeSession))
{}

MCPSocketServer::~MCPSocketServer()
{
    stop();
}

std::expected<MCPSocketServer::StartOutcome, SocketServerError> MCPSocketServer::start()
{
    if (isListening())
        return StartOutcome::listening;
    const QString path = Paths::socketPath();
    const QByteArray name = QFile::encodeName(path);
    if (!UnixSocket::fits(name))
        return std::unexpected(SocketServerError(SocketServerError::Kind::pathTooLong, path));
    if (auto folder = preparePrivateFolder(QFileInfo(path).absolutePath()); !folder)
        return std::unexpected(folder.error());

    // A listener that answers, or whose queue is full, belongs to a running copy.
    const auto probe = UnixSocket::connectTo(name, UnixSocket::Blocking::no);
    if (probe || probe.error() == EAGAIN)
        return StartOutcome::anotherInstance;

    // Whatever is left is a stale socket of an earlier run.
    if (::unlink(name.constData()) < 0 && errno != ENOENT)
        return std::unexpected(SocketServerError::fromErrno("unlink", path, errno));
    UniqueFD listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener)
        return std::unexpected(SocketServerError::fromErrno("socket", path, errno));
    const sockaddr_un address = UnixSocket::address(name);
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) < 0)
        return std::unexpected(SocketServerError::fromErrno("bind", path, errno));
    // The folder already keeps everyone else out; the file's own mode says the same.
    struct stat info = {};
    const auto fail = [&](const char* call) {
        const int error = errno;
        ::unlink(name.constData());
        return std::unexpected(SocketServerError::fromErrno(call, path, error));
    };
    if (::chmod(name.constData(), 0600) < 0)
        return fail("chmod");
    if (::listen(listener.get(), backlog) < 0)
        return fail("listen");
    if (::stat(name.constData(), &info) < 0)
        return fail("stat");

    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_path = path;
    m_listener = std::move(listener);
    m_acceptor = std::thread([this, fd = m_listener.get()] { acceptLoop(fd); });
    return StartOutcome::listening;
}

void MCPSocketServer::stop()
{
    if (!isListening())
        return;
    // Wakes the blocked accept, which then fails and ends the thread.
    ::shutdown(m_listener.get(), SHUT_RDWR);
    m_acceptor.join();
    m_listener.reset();
    const QByteArray name = QFile::encodeName(m_path);
    struct stat info = {};
    if (::lstat(name.constData(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode)
        ::unlink(name.constData());
    m_path.clear();
}

void MCPSocketServer::acceptLoop(int listener)
{
    const uid_t self = ::geteuid();
    for (;;) {
        auto connection =
            std::make_shared<UniqueFD>(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!*connection) {
            // A client that gave up before being accepted is no reason to stop serving.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        ucred peer{};
        socklen_t size = sizeof(peer);
        if (::getsockopt(connection->get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) < 0
            || peer.uid != self)
            continue; // closed here, before anything is read from it
        QMetaObject::invokeMethod(
            this, [this, connection] { handOver(std::move(*connection)); }, Qt::QueuedConnection);
    }
}

void MCPSocketServer::handOver(UniqueFD connection)
{
    if (!isListening() || !m_makeSession)
        return;
    m_makeSession(std::make_unique<SocketTransport>(std::move(connection)));
}
