#pragma once

#include <QHashFunctions>
#include <QString>

// A process of the user that listens on a local TCP port, as found at the time of the search.
struct PortOwner
{
    qint32 pid = 0;
    qint32 pgid = 0;
    QString name;

    bool operator==(const PortOwner&) const = default;
};

inline size_t qHash(const PortOwner& owner, size_t seed = 0)
{
    return qHashMulti(seed, owner.pid, owner.pgid, owner.name);
}
