#include "core/InotifyWatch.h"

#include "core/InotifyHub.h"

#include <utility>

InotifyWatch::InotifyWatch(std::weak_ptr<InotifyHub> hub, quint64 id)
    : m_hub(std::move(hub))
    , m_id(id)
{}

InotifyWatch::InotifyWatch(InotifyWatch&& other) noexcept
    : m_hub(std::move(other.m_hub))
    , m_id(std::exchange(other.m_id, 0))
{}

InotifyWatch& InotifyWatch::operator=(InotifyWatch&& other) noexcept
{
    if (this != &other) {
        reset();
        m_hub = std::move(other.m_hub);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

bool InotifyWatch::isActive() const
{
    const std::shared_ptr<InotifyHub> hub = m_hub.lock();
    return hub && hub->isWatching(m_id);
}

void InotifyWatch::reset()
{
    if (const std::shared_ptr<InotifyHub> hub = m_hub.lock())
        hub->release(m_id);
    m_hub.reset();
    m_id = 0;
}
