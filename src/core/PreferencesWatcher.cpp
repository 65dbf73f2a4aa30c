#include "core/PreferencesWatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <utility>

namespace {

// A write in place, a file created, renamed into place or away, deleted, its mode changed; and
// the folder itself removed or renamed.
constexpr std::uint32_t folderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE
                                       | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                                       | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

PreferencesWatcher::PreferencesWatcher(QString filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_fileName(QFile::encodeName(QFileInfo(m_filePath).fileName()))
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(debounceMs);
    connect(&m_pending, &QTimer::timeout, this, &PreferencesWatcher::changed);
}

PreferencesWatcher::~PreferencesWatcher() = default;

std::expected<void, FileWatchError> PreferencesWatcher::start()
{
    if (!m_hub) {
        auto hub = InotifyHub::shared();
        if (!hub)
            return std::unexpected(hub.error());
        m_hub = std::move(*hub);
    }
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // The folder holds nothing else; made now, so that the first hand-written file is seen.
    QDir().mkpath(folder);
    auto watch = m_hub->watch(folder, folderEvents, [this](const QList<InotifyHub::Event>& events) {
        handleEvents(events);
    });
    if (!watch)
        return std::unexpected(watch.error());
    m_folderWatch = std::move(*watch);
    return {};
}

void PreferencesWatcher::handleEvents(const QList<InotifyHub::Event>& events)
{
    bool relevant = false;
    bool folderGone = false;
    for (const InotifyHub::Event& event : events) {
        // The folder's own events (and lost ones) have no name: they may concern the file too.
        relevant = relevant || event.name.isEmpty() || event.name == m_fileName;
        folderGone = folderGone || (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED));
    }
    if (!relevant)
        return;
    if (folderGone) {
        // Follow the folder the file will be written into, not the one removed or moved away.
        if (const auto restarted = start(); !restarted) {
            m_folderWatch.reset();
            Q_EMIT watchFailed(restarted.error());
        }
    }
    m_pending.start();
}
