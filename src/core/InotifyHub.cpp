#include "core/InotifyHub.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace {

// What events always carry besides the ones asked for.
constexpr std::uint32_t alwaysDelivered = IN_IGNORED | IN_UNMOUNT | IN_Q_OVERFLOW;

std::weak_ptr<InotifyHub>& sharedInstance()
{
    // Main thread only, like every user of the hub; empty again once nobody holds the instance.
    static std::weak_ptr<InotifyHub> instance;
    return instance;
}

} // namespace

std::expected<std::shared_ptr<InotifyHub>, FileWatchError> InotifyHub::shared()
{
    if (std::shared_ptr<InotifyHub> existing = sharedInstance().lock())
        return existing;
    auto made = create();
    if (made)
        sharedInstance() = *made;
    return made;
}

std::expected<std::shared_ptr<InotifyHub>, FileWatchError> InotifyHub::create()
{
    UniqueFD instance(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!instance)
        return std::unexpected(FileWatchError::instanceFailure(errno));
    return std::shared_ptr<InotifyHub>(new InotifyHub(std::move(instance)));
}

InotifyHub::InotifyHub(UniqueFD instance)
    : m_instance(std::move(instance))
    , m_notifier(std::make_unique<QSocketNotifier>(m_instance.get(), QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &InotifyHub::readEvents);
}

InotifyHub::~InotifyHub() = default;

std::expected<InotifyWatch, FileWatchError> InotifyHub::watch(const QString& path,
                                                              std::uint32_t mask, Handler handler)
{
    // Adding to the mask, never replacing it: another watch may share the kernel's watch.
    const int descriptor =
        ::inotify_add_watch(m_instance.get(), QFile::encodeName(path).constData(),
                            (mask & ~IN_MASK_CREATE) | IN_MASK_ADD);
    if (descriptor < 0)
        return std::unexpected(FileWatchError::watchFailure(path, errno));
    const quint64 id = ++m_lastID;
    m_subscribers.emplace(id, Subscriber{descriptor, mask & IN_ALL_EVENTS, std::move(handler)});
    m_byDescriptor[descriptor].push_back(id);
    return InotifyWatch(weak_from_this(), id);
}

bool InotifyHub::isWatching(quint64 id) const
{
    const auto found = m_subscribers.find(id);
    return found != m_subscribers.end() && found->second.descriptor >= 0;
}

void InotifyHub::release(quint64 id)
{
    const auto found = m_subscribers.find(id);
    if (found == m_subscribers.end())
        return;
    const int descriptor = found->second.descriptor;
    m_subscribers.erase(found);
    if (descriptor < 0)
        return;
    std::vector<quint64>& sharing = m_byDescriptor[descriptor];
    std::erase(sharing, id);
    if (!sharing.empty())
        return;
    m_byDescriptor.erase(descriptor);
    // Fails harmlessly when the kernel has just dropped the watch itself.
    ::inotify_rm_watch(m_instance.get(), descriptor);
}

void InotifyHub::readEvents()
{
    // A handler may let go of the last holder of this hub.
    const std::shared_ptr<InotifyHub> keepAlive = shared_from_this();
    std::unordered_map<quint64, QList<Event>> batches;
    std::vector<quint64> order;
    const auto deliver = [&](quint64 id, Event event) {
        QList<Event>& batch = batches[id];
        if (batch.isEmpty())
            order.push_back(id);
        batch.append(std::move(event));
    };

    // The kernel's queue is bounded (fs.inotify.max_queued_events), so this ends.
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    for (;;) {
        const ssize_t length = ::read(m_instance.get(), buffer.data(), buffer.size());
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + offset, sizeof event);
            const char* name = buffer.data() + offset + sizeof event;
            offset += ssize_t(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                for (const auto& [id, subscriber] : m_subscribers) {
                    if (subscriber.descriptor >= 0)
                        deliver(id, Event{IN_Q_OVERFLOW, {}});
                }
                continue;
            }
            const auto found = m_byDescriptor.find(event.wd);
            if (found == m_byDescriptor.end())
                continue; // a watch dropped since the event was queued
            const Event delivered{event.mask,
                                  QByteArray(name, qsizetype(::strnlen(name, event.len)))};
            for (const quint64 id : found->second) {
                Subscriber& subscriber = m_subscribers.at(id);
                if (event.mask & (subscriber.mask | alwaysDelivered))
                    deliver(id, delivered);
                if (event.mask & IN_IGNORED)
                    subscriber.descriptor = -1;
            }
            if (event.mask & IN_IGNORED)
                m_byDescriptor.erase(found);
        }
    }
    dispatch(order, batches);
}

void InotifyHub::dispatch(const std::vector<quint64>& order,
                          std::unordered_map<quint64, QList<Event>>& batches)
{
    for (const quint64 id : order) {
        const auto found = m_subscribers.find(id);
        if (found == m_subscribers.end())
            continue; // dropped by an earlier handler of this round
        // A copy: the handler may drop its own watch, and with it the stored one.
        const Handler handler = found->second.handler;
        if (handler)
            handler(batches[id]);
    }
}
