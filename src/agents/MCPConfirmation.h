#pragma once

#include <QString>
#include <QStringList>

// One agent action put to the user: «client» vuole <action>, the detail lines, and the title of
// the button that allows it.
struct MCPConfirmation
{
    QString client;
    QString action;
    QStringList details;
    QString allowTitle;

    bool operator==(const MCPConfirmation&) const = default;
};
