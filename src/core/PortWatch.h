#pragma once

#include "core/PortOwner.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

// Who listens on the ports that views watch, for all of them at once: one search of the listeners
// per tick answers every port watched, whatever the number of watches, and runs off the main
// thread. A new watch is answered first by a search begun after it (at the next turn of the event
// loop, shared with every watch begun meanwhile), then at every tick. Nothing watched, nothing
// ticks. Main thread only.
class PortWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultInterval{5000};

    // The listeners of the ports, searched off the main thread: each port that has any, with its
    // owners.
    using Search = std::function<QCoro::Task<QHash<quint16, QList<PortOwner>>>(QList<quint16>)>;
    // What a watch is told after each search: the owners of its port (empty when free).
    using Found = std::function<void(const QList<PortOwner>& owners)>;

    // One port watched for one view, until the handle goes (or is reset). Move-only; it does not
    // keep the service alive.
    class Handle
    {
    public:
        Handle() = default;
        ~Handle() { reset(); }
        Handle(Handle&& other) noexcept;
        Handle& operator=(Handle&& other) noexcept;
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;

        [[nodiscard]] bool isActive() const { return m_service && m_id != 0; }
        void reset();

    private:
        friend class PortWatch;
        Handle(PortWatch* service, quint64 id);

        QPointer<PortWatch> m_service;
        quint64 m_id = 0;
    };

    // Searches with PortGuard::findListeners every defaultInterval.
    explicit PortWatch(QObject* parent = nullptr);
    PortWatch(Search searchListeners, std::chrono::milliseconds interval,
              QObject* parent = nullptr);

    // Tells `found` about the port after every search that begins from now on.
    [[nodiscard]] Handle watch(quint16 port, Found found);

    [[nodiscard]] qsizetype watchCount() const { return m_watches.size(); }
    // Whether a search is due or under way.
    [[nodiscard]] bool isActive() const { return m_timer.isActive() || m_searching; }

private:
    struct Watch
    {
        quint16 port = 0;
        // The first search that answers it: one begun after the watch.
        quint64 firstSearch = 0;
        Found found;
    };

    void remove(quint64 id);
    void searchSoon();
    QCoro::Task<> search();
    void deliver(quint64 searchNumber, const QHash<quint16, QList<PortOwner>>& owners);

    Search m_search;
    std::chrono::milliseconds m_interval;
    // Ordered by id, so that watches hear in the order they were made.
    QMap<quint64, Watch> m_watches;
    quint64 m_nextID = 1;
    quint64 m_searchesBegun = 0;
    bool m_searching = false;
    // A watch began while a search was under way: search again as soon as it ends.
    bool m_searchAgain = false;
    QTimer m_timer;
};
