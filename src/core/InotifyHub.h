#pragma once

#include "core/FileWatchError.h"
#include "core/InotifyWatch.h"
#include "core/UniqueFD.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

// The program's one inotify instance, shared by every file watcher: the kernel allows each user
// only a few instances (128 by default) for all programs together, and one per watcher would
// run out with a few dozen .env files. Watches of the same object share one kernel watch, each
// with its own events and handler. Main thread only.
class InotifyHub : public QObject, public std::enable_shared_from_this<InotifyHub>
{
    Q_OBJECT

public:
    struct Event
    {
        std::uint32_t mask = 0;
        // The file's name inside a watched folder; empty for the watched object itself.
        QByteArray name;
    };
    // All events of one read for one watch, in order.
    using Handler = std::function<void(const QList<Event>&)>;

    // The shared instance: opened at the first call and closed when the last holder lets it go.
    [[nodiscard]] static std::expected<std::shared_ptr<InotifyHub>, FileWatchError> shared();
    // An instance of its own.
    [[nodiscard]] static std::expected<std::shared_ptr<InotifyHub>, FileWatchError> create();

    ~InotifyHub() override;
    InotifyHub(const InotifyHub&) = delete;
    InotifyHub& operator=(const InotifyHub&) = delete;

    // Watches path for the events in mask (IN_* event bits, IN_ONLYDIR and IN_DONT_FOLLOW allowed).
    // Besides those, the handler gets IN_IGNORED when the kernel drops the watch and IN_Q_OVERFLOW
    // when events were lost. A handler may add and drop watches, its own included.
    [[nodiscard]] std::expected<InotifyWatch, FileWatchError>
    watch(const QString& path, std::uint32_t mask, Handler handler);

    // The number of watches handed out and not dropped.
    [[nodiscard]] std::size_t watchCount() const { return m_subscribers.size(); }

private:
    friend class InotifyWatch;
    struct Subscriber
    {
        int descriptor; // -1 once the kernel dropped the watch
        std::uint32_t mask;
        Handler handler;
    };

    explicit InotifyHub(UniqueFD instance);
    [[nodiscard]] bool isWatching(quint64 id) const;
    void release(quint64 id);
    void readEvents();
    void dispatch(const std::vector<quint64>& order,
                  std::unordered_map<quint64, QList<Event>>& batches);

    UniqueFD m_instance;
    // After the descriptor, so that it goes first.
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unordered_map<quint64, Subscriber> m_subscribers;
    std::unordered_map<int, std::vector<quint64>> m_byDescriptor;
    quint64 m_lastID = 0;
};
