#include "agents/socket/ApplicationLauncher.h"

#include "core/GLibHandles.h"

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Long enough for the application to claim its name on a loaded machine; a bus that does not
// answer by then is treated as absent.
constexpr int activationTimeoutMs = 5000;

QByteArray sessionBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Agent clients often strip the environment; the bus of a systemd user session is here.
    return address.isEmpty() ? "unix:path=/run/user/" + QByteArray::number(::getuid()) + "/bus"
                             : address;
}

bool hasDisplay()
{
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

QByteArray executableBesideRelay()
{
    char self[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (size <= 0)
        return {};
    const QByteArray path(self, size);
    return path.left(path.lastIndexOf('/') + 1) + "orvane-deploy";
}

} // namespace

namespace ApplicationLauncher {

bool activateThroughSessionBus()
{
    GError* rawError = nullptr;
    const GLibHandles::Object<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
        sessionBusAddress().constData(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                             | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &rawError));
    GLibHandles::Error error(rawError);
    if (!bus)
        return false;
    const GLibHandles::Variant reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "StartServiceByName", g_variant_new("(su)", busName, 0U), nullptr, G_DBUS_CALL_FLAGS_NONE,
        activationTimeoutMs, nullptr, &rawError));
    error.reset(rawError);
    return static_cast<bool>(reply);
}

bool startBesideRelay()
{
    const QByteArray program = executableBesideRelay();
    if (program.isEmpty())
        return false;
    const QByteArray mode = hasDisplay() ? "--background" : "--headless";
    char* const arguments[] = {const_cast<char*>(program.constData()),
                               const_cast<char*>(mode.constData()), nullptr};

    // Forked twice so that the application belongs to no process of the relay's and is never left
    // as a zombie, whichever ends first. Only async-signal-safe calls follow a fork.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0)
            ::_exit(127);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        ::signal(SIGPIPE, SIG_DFL); // the relay's own choice, not the application's
        ::execv(program.constData(), arguments);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void startInBackground()
{
    if (!activateThroughSessionBus())
        startBesideRelay();
}

} // namespace ApplicationLauncher
