#pragma once

#include <QtGlobal>

#include <memory>

class InotifyHub;

// One watch handed out by an InotifyHub: events reach its handler until the handle goes (or is
// reset). Move-only; an empty handle watches nothing. The handle does not keep the hub alive.
class InotifyWatch
{
public:
    InotifyWatch() = default;
    ~InotifyWatch() { reset(); }
    InotifyWatch(InotifyWatch&& other) noexcept;
    InotifyWatch& operator=(InotifyWatch&& other) noexcept;
    InotifyWatch(const InotifyWatch&) = delete;
    InotifyWatch& operator=(const InotifyWatch&) = delete;

    // Whether the kernel still watches the object: false once it is deleted or its file system
    // goes away (the handler has then been given IN_IGNORED), and for an empty handle.
    [[nodiscard]] bool isActive() const;
    void reset();

private:
    friend class InotifyHub;
    InotifyWatch(std::weak_ptr<InotifyHub> hub, quint64 id);

    std::weak_ptr<InotifyHub> m_hub;
    quint64 m_id = 0;
};
