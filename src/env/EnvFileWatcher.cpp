#include "env/EnvFileWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace {

// Writes, size changes, attribute changes, deletion and renames of the object itself, and, for
// the folder, of anything in it.
constexpr uint32_t fileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t directoryEvents =
    fileEvents | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

} // namespace

EnvFileWatcher::EnvFileWatcher(QString filePath, std::function<void()> onChange, QObject* parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_onChange(std::move(onChange))
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(debounceMs);
    // A coarse timer may fire up to 5% early, which would report before the quiet period ends.
    m_pending.setTimerType(Qt::PreciseTimer);
    connect(&m_pending, &QTimer::timeout, this, [this] {
        // The action may destroy this watcher: run a copy and touch nothing afterwards.
        const std::function<void()> action = m_onChange;
        if (action)
            action();
    });

    m_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_inotify < 0)
        return;
    const QByteArray folder = QFile::encodeName(QFileInfo(m_filePath).absolutePath());
    m_directoryWatch =
        ::inotify_add_watch(m_inotify, folder.constData(), directoryEvents | IN_ONLYDIR);
    watchFile();
    m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EnvFileWatcher::readEvents);
}

EnvFileWatcher::~EnvFileWatcher()
{
    m_pending.stop();
    delete m_notifier;
    if (m_inotify >= 0)
        ::close(m_inotify); // removes every watch with it
}

void EnvFileWatcher::watchFile()
{
    if (m_fileWatch >= 0)
        ::inotify_rm_watch(m_inotify, m_fileWatch); // fails harmlessly when the kernel dropped it
    m_fileWatch =
        ::inotify_add_watch(m_inotify, QFile::encodeName(m_filePath).constData(), fileEvents);
}

void EnvFileWatcher::readEvents()
{
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    bool relevant = false;
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer.data(), buffer.size());
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + offset, sizeof event);
            offset += static_cast<ssize_t>(sizeof event + event.len);
            // IN_IGNORED follows every watch removed, our own re-arming included: reacting to it
            // would re-arm forever. Events of a file watch already replaced are stale.
            if (event.mask & IN_IGNORED)
                continue;
            if (event.mask & IN_Q_OVERFLOW || event.wd == m_directoryWatch
                || (event.wd == m_fileWatch && m_fileWatch >= 0))
                relevant = true;
        }
    }
    if (relevant)
        handleEvent();
}

void EnvFileWatcher::handleEvent()
{
    // Follow a file replaced by a rename (the old watch sees the unlinked file) and pick up a
    // file that has just been created.
    watchFile();
    m_pending.start();
}
