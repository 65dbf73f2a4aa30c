#include "env/EnvFileWatcher.h"

#include <QFileInfo>

#include <algorithm>
#include <sys/inotify.h>
#include <utility>

namespace {

// Writes, size changes, attribute changes, deletion and renames of the object itself, and, for
// the folder, of anything in it.
constexpr std::uint32_t fileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t directoryEvents =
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

    auto hub = InotifyHub::shared();
    if (!hub) {
        m_hubFailure = hub.error();
        return;
    }
    m_hub = std::move(*hub);
    if (auto watch = watchPath(QFileInfo(m_filePath).absolutePath(), directoryEvents | IN_ONLYDIR,
                               m_directoryFailure))
        m_directoryWatch = std::move(*watch);
    watchFile();
}

EnvFileWatcher::~EnvFileWatcher() = default;

std::optional<FileWatchError> EnvFileWatcher::error() const
{
    if (m_hubFailure)
        return m_hubFailure;
    return m_directoryFailure ? m_directoryFailure : m_fileFailure;
}

std::optional<InotifyWatch> EnvFileWatcher::watchPath(const QString& path, std::uint32_t mask,
                                                      std::optional<FileWatchError>& failure)
{
    auto watch = m_hub->watch(
        path, mask, [this](const QList<InotifyHub::Event>& events) { handleEvents(events); });
    if (watch) {
        setFailure(failure, std::nullopt);
        return std::move(*watch);
    }
    // A path that is not there is the normal state of a missing file, not a failure.
    setFailure(failure, watch.error().isLimit() ? std::optional(watch.error()) : std::nullopt);
    return std::nullopt;
}

void EnvFileWatcher::setFailure(std::optional<FileWatchError>& slot,
                                std::optional<FileWatchError> failure)
{
    if (slot == failure)
        return;
    const std::optional<FileWatchError> before = error();
    slot = std::move(failure);
    if (error() != before)
        Q_EMIT errorChanged();
}

void EnvFileWatcher::watchFile()
{
    // The new watch is made before the old one goes: for the same file the two share one kernel
    // watch, which then stays in place instead of being removed and made again.
    std::optional<InotifyWatch> watch = watchPath(m_filePath, fileEvents, m_fileFailure);
    m_fileWatch = watch ? std::move(*watch) : InotifyWatch();
}

void EnvFileWatcher::handleEvents(const QList<InotifyHub::Event>& events)
{
    // IN_IGNORED only says that a watch is gone, after the event that removed it was reported.
    const bool relevant = std::any_of(events.begin(), events.end(), [](const auto& event) {
        return (event.mask & ~std::uint32_t(IN_IGNORED)) != 0;
    });
    if (!relevant)
        return;
    // Follow a file replaced by a rename (the old watch sees the unlinked file) and pick up a
    // file that has just been created.
    watchFile();
    m_pending.start();
}
