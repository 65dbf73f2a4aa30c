#include "core/PortWatch.h"

#include "core/PortGuard.h"

#include <algorithm>
#include <utility>

PortWatch::Handle::Handle(PortWatch* service, quint64 id)
    : m_service(service)
    , m_id(id)
{}

PortWatch::Handle::Handle(Handle&& other) noexcept
    : m_service(std::exchange(other.m_service, nullptr))
    , m_id(std::exchange(other.m_id, 0))
{}

PortWatch::Handle& PortWatch::Handle::operator=(Handle&& other) noexcept
{
    if (this != &other) {
        reset();
        m_service = std::exchange(other.m_service, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void PortWatch::Handle::reset()
{
    if (m_service && m_id != 0)
        m_service->remove(m_id);
    m_service = nullptr;
    m_id = 0;
}

PortWatch::PortWatch(QObject* parent)
    : PortWatch(
        [](QList<quint16> ports) { return PortGuard::findListenersOfPorts(std::move(ports)); },
        defaultInterval, parent)
{}

PortWatch::PortWatch(Search searchListeners, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_search(std::move(searchListeners))
    , m_interval(interval)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { static_cast<void>(search()); });
}

PortWatch::Handle PortWatch::watch(quint16 port, Found found)
{
    const quint64 id = m_nextID++;
    m_watches.insert(id, Watch{port, m_searchesBegun + 1, std::move(found)});
    searchSoon();
    return Handle(this, id);
}

void PortWatch::remove(quint64 id)
{
    m_watches.remove(id);
    if (!m_watches.isEmpty())
        return;
    m_timer.stop();
    m_searchAgain = false;
}

void PortWatch::searchSoon()
{
    if (m_searching) {
        m_searchAgain = true;
        return;
    }
    m_timer.start(0);
}

QCoro::Task<> PortWatch::search()
{
    QList<quint16> ports;
    for (const Watch& watch : std::as_const(m_watches))
        ports.append(watch.port);
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    if (ports.isEmpty())
        co_return;

    const quint64 number = ++m_searchesBegun;
    m_searching = true;
    const QPointer<PortWatch> self(this);
    // Awaited as a named value: g++ 12 may destroy an awaited temporary twice.
    QCoro::Task<QHash<quint16, QList<PortOwner>>> searching = m_search(std::move(ports));
    const QHash<quint16, QList<PortOwner>> owners = co_await std::move(searching);
    if (!self)
        co_return;
    m_searching = false;
    deliver(number, owners);
    if (m_watches.isEmpty())
        co_return;
    if (std::exchange(m_searchAgain, false))
        m_timer.start(0);
    else
        m_timer.start(m_interval);
}

void PortWatch::deliver(quint64 searchNumber, const QHash<quint16, QList<PortOwner>>& owners)
{
    // A watch may end or begin others while it hears; each is looked up again before it is told.
    QList<quint64> answered;
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it) {
        if (it->firstSearch <= searchNumber)
            answered.append(it.key());
    }
    for (const quint64 id : std::as_const(answered)) {
        const auto watch = m_watches.constFind(id);
        if (watch == m_watches.cend())
            continue;
        const Found found = watch->found;
        found(owners.value(watch->port));
    }
}
