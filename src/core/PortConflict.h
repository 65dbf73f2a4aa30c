#pragma once

#include "core/PortOwner.h"

#include <QString>
#include <utility>

// Who holds the port an app is about to use: a process foreign to the application, or the group
// of one of the application's own running apps.
struct PortConflict
{
    enum class Kind
    {
        foreign,
        brevant
    };

    Kind kind = Kind::foreign;
    // The identifier of the app whose group holds the port; empty for a foreign holder.
    QString appID;
    PortOwner owner;

    [[nodiscard]] static PortConflict foreign(PortOwner holder)
    {
        return {Kind::foreign, QString(), std::move(holder)};
    }
    [[nodiscard]] static PortConflict brevant(QString holderAppID, PortOwner holder)
    {
        return {Kind::brevant, std::move(holderAppID), std::move(holder)};
    }

    bool operator==(const PortConflict&) const = default;
};
